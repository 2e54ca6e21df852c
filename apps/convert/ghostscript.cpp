/*
 * Runs ghostscript in a forked child and brings its output back through two pipes, one for pages
 * and one for messages. The child collects the messages in memory and sends them when the instance
 * is finished, while the parent reads both pipes at once, then reaps the child and takes success
 * from its exit status. The output callback runs on the calling thread.
 */
#include "apps/convert/ghostscript.h"

#include <fcntl.h>
#include <ghostscript/iapi.h>
#include <ghostscript/ierrors.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace convert {

namespace {

// Zero bytes mean end of input, so a document that reads standard input does not wait.
int NoInput(void*, char*, int) { return 0; }
int Said(void* said, const char* text, int length) {
  static_cast<std::string*>(said)->append(text, static_cast<std::size_t>(length));
  return length;
}

// Takes the line from "Error:" on, wherever that stands in it; without one, the first line that is
// not blank, and an empty string when there is nothing but blanks.
std::string FirstError(const std::string& said) {
  std::size_t at = said.find("Error:");
  if (at == std::string::npos) at = said.find_first_not_of(" \r\n");
  if (at == std::string::npos) return "";
  const std::size_t end = said.find_first_of("\r\n", at);
  return said.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

void WriteAll(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// The child's whole life: one ghostscript instance, its device writing
// into pages, what it complained of into errors.
[[noreturn]] void RunChild(const std::vector<std::string>& args, int pages, int errors) {
  std::vector<std::string> words = {"gs", "-sOutputFile=/dev/fd/" + std::to_string(pages)};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of words, so words must not grow or change from here
  // until ghostscript is done.
  for (std::string& word : words) argv.push_back(word.data());
  std::string said;
  void* instance = nullptr;
  int code = gsapi_new_instance(&instance, &said);
  if (code >= 0) {
    gsapi_set_stdio(instance, NoInput, Said, Said);  // its errors come on both
    gsapi_set_arg_encoding(instance, GS_ARG_ENCODING_UTF8);
    code = gsapi_init_with_args(instance, static_cast<int>(argv.size()), argv.data());
    // The library wants its exit call before the instance is deleted, even when the start failed.
    const int exitCode = gsapi_exit(instance);
    // Quit is how ghostscript reports an ordinary end, so it counts as success; an earlier error
    // is kept over the exit code.
    if (code == gs_error_Quit) code = 0;
    if (code == 0) code = exitCode;
    gsapi_delete_instance(instance);
  }
  WriteAll(errors, said);
  // Unlike exit, this neither runs the parent's exit handlers nor flushes stdio buffers copied by
  // the fork.
  _exit(code >= 0 ? 0 : 1);
}

// Everything that comes through fd until it closes.
void Drain(int fd, const std::function<void(std::string_view)>& output) {
  std::vector<char> buffer(1 << 16);
  while (true) {
    const ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    output(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  }
}

}  // namespace

GhostscriptRun RunGhostscript(const std::vector<std::string>& args, const std::function<void(std::string_view)>& output) {
  int pages[2], errors[2];
  if (pipe2(pages, O_CLOEXEC) != 0) return {false, "no pipe for ghostscript's pages"};
  if (pipe2(errors, O_CLOEXEC) != 0) {
    close(pages[0]);
    close(pages[1]);
    return {false, "no pipe for ghostscript's messages"};
  }
  const pid_t child = fork();
  if (child == 0) {
    close(pages[0]);
    close(errors[0]);
    RunChild(args, pages[1], errors[1]);
  }
  // The parent must give up its own write ends, or the reads would never see the end of the pipes.
  close(pages[1]);
  close(errors[1]);
  std::string said;
  // Needs its own thread: the child holds the pages pipe open until it exits, so if its messages
  // overfilled their pipe while the parent read only pages, both would wait forever. The string is
  // read only after the join.
  std::thread complaints(Drain, errors[0], [&said](std::string_view text) { said.append(text); });
  if (child > 0) Drain(pages[0], output);
  complaints.join();
  close(pages[0]);
  close(errors[0]);
  int status = 0;
  while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  // A failed fork leaves status at 0, which would look like a clean exit, hence the test of child.
  // Death by a signal counts as failure.
  const bool ok = child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return {ok, child > 0 ? FirstError(said) : "ghostscript could not start"};
}

}  // namespace convert
