// The commands of the small `rixo` program that it hands to the full one:
// those that convert, draw, mail or ring pages, and the queue's files when no
// workstation answers (they are read and changed by the driver itself).
#include "apps/rixo/thin_commands.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>

#include "apps/rixo/commands.h"

namespace rixo {

namespace {

// This process's words as it was started, argv[0] first.
std::vector<std::string> OwnWords() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all{std::istreambuf_iterator<char>(in), {}};
  std::vector<std::string> words;
  for (std::size_t at = 0; at < all.size();) {
    const std::size_t end = all.find('\0', at);
    words.push_back(all.substr(at, end - at));
    at = end == std::string::npos ? all.size() : end + 1;
  }
  return words;
}

// The same command asked first of the workstation; without one, the full
// program does it on the files.
int AskOrRunFullProgram(const CommandCall& call, const std::vector<std::string>& request) {
  const Exchange exchange = call.TryWorkstation(request);
  if (exchange.state == ExchangeState::NoWorkstation) return RunFullProgram();
  return call.Report(exchange);
}

}  // namespace

std::filesystem::path FullProgram() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (ec ? std::filesystem::path(".") : self.parent_path()) / kFullProgramName;
}

int RunFullProgram() {
  std::vector<std::string> words = OwnWords();
  if (words.empty()) words.emplace_back("rixo");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::cout.flush();
  const std::filesystem::path full = FullProgram();
  ::execv(full.c_str(), argv.data());
  std::cerr << "rixo: " << full.string() << " cannot be started: " << std::strerror(errno) << "\n";
  return kCommandNoAnswer;
}

int RunSend(const CommandCall&) { return RunFullProgram(); }
int RunCallIn(const CommandCall&) { return RunFullProgram(); }
int RunMailIn(const CommandCall&) { return RunFullProgram(); }
int RunView(const CommandCall&) { return RunFullProgram(); }
int RunQueue(const CommandCall& call) { return AskOrRunFullProgram(call, RequestWords({}, call.args)); }
int RunCancel(const CommandCall& call) { return AskOrRunFullProgram(call, RequestWords({}, call.args)); }

}  // namespace rixo
