#include "apps/convert/ghostscript.h"

#include <ghostscript/iapi.h>
#include <ghostscript/ierrors.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>

namespace convert {

namespace {

int NoInput(void*, char*, int) { return 0; }
int Quiet(void*, const char*, int length) { return length; }
int Errors(void* said, const char* text, int length) {
  static_cast<std::string*>(said)->append(text, static_cast<std::size_t>(length));
  return length;
}

// What the device writes into the pipe, handed on until the pipe closes.
void Drain(int fd, const std::function<void(std::string_view)>& output) {
  std::vector<char> buffer(1 << 16);
  while (true) {
    const ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    output(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  }
}

std::string FirstError(const std::string& said) {
  std::size_t at = said.find("Error:");
  if (at == std::string::npos) at = said.find_first_not_of(" \r\n");
  if (at == std::string::npos) return "";
  const std::size_t end = said.find_first_of("\r\n", at);
  return said.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

std::mutex& OneAtATime() {
  static std::mutex lock;
  return lock;
}

}  // namespace

GhostscriptRun RunGhostscript(const std::vector<std::string>& args, const std::function<void(std::string_view)>& output) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return {false, "no pipe for ghostscript's pages"};
  std::vector<std::string> words = {"gs", "-sOutputFile=/dev/fd/" + std::to_string(pipeFds[1])};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());

  const std::lock_guard<std::mutex> hold(OneAtATime());
  std::thread reader(Drain, pipeFds[0], std::cref(output));
  std::string said;
  void* instance = nullptr;
  int code = gsapi_new_instance(&instance, &said);
  if (code >= 0) {
    gsapi_set_stdio(instance, NoInput, Quiet, Errors);
    gsapi_set_arg_encoding(instance, GS_ARG_ENCODING_UTF8);
    code = gsapi_init_with_args(instance, static_cast<int>(argv.size()), argv.data());
    const int exitCode = gsapi_exit(instance);
    if (code == gs_error_Quit) code = 0;
    if (code == 0) code = exitCode;
    gsapi_delete_instance(instance);
  } else {
    said = "ghostscript could not start";
  }
  close(pipeFds[1]);
  reader.join();
  close(pipeFds[0]);
  return {code >= 0, FirstError(said)};
}

}  // namespace convert
