#pragma once
// A real HylaFAX server for a test: its client-server daemon hfaxd on a
// free loopback port, and its scheduler faxq, both on a spool folder of the
// test's own. They run only as root (and then work as the fax user uucp);
// Skipped() says why a test cannot have them.
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/eventually.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace cas_test {

class HylafaxServer {
 public:
  static constexpr const char* kHfaxd = "/usr/sbin/hfaxd";
  static constexpr const char* kFaxq = "/usr/sbin/faxq";

  // Why this machine cannot run the server for a test; empty when it can.
  static std::string Skipped() {
    for (const char* program : {kHfaxd, kFaxq})
      if (access(program, X_OK) != 0)
        return std::string(program) + " is not installed (scripts/test.sh installs hylafax-server)";
    if (geteuid() != 0) return "HylaFAX's servers run only as root";
    if (getpwnam("uucp") == nullptr) return "there is no user uucp for HylaFAX's servers to work as";
    return {};
  }

  // clients: lines of etc/hosts.hfaxd (client-regex:uid:crypt(password):).
  explicit HylafaxServer(const std::vector<std::string>& clients) {
    for (const char* sub : {"etc", "log", "recvq", "sendq", "docq", "doneq", "status", "info", "client", "tmp",
                            "archive", "pollq", "lock", "dev", "config"})
      std::filesystem::create_directory(Root() / sub);
    std::filesystem::create_directory_symlink("/var/spool/hylafax/bin", Root() / "bin");
    std::filesystem::create_symlink("/etc/hylafax/setup.cache", Root() / "etc" / "setup.cache");
    std::ofstream(Root() / "etc" / "config") << "CountryCode: 1\nAreaCode: 555\nLongDistancePrefix: 1\n"
                                                "InternationalPrefix: 011\nServerTracing: 1\nLogFileMode: 0644\n"
                                                "NotifyCmd: /bin/true\n";
    {
      std::ofstream hosts(Root() / "etc" / "hosts.hfaxd");
      for (const std::string& line : clients) hosts << line << "\n";
    }
    GiveToFaxUser();
    std::filesystem::permissions(Root() / "etc" / "hosts.hfaxd", std::filesystem::perms::owner_read |
                                                                      std::filesystem::perms::owner_write);
  }
  ~HylafaxServer() { Stop(); }
  HylafaxServer(const HylafaxServer&) = delete;
  HylafaxServer& operator=(const HylafaxServer&) = delete;

  // Starts hfaxd and faxq; false when hfaxd does not take connections.
  bool Start() {
    if (port_ == 0) port_ = FreePort();
    const std::string spool = Root().string();
    // -l before -i: after it, hfaxd would listen on every address.
    hfaxd_ = Spawn({kHfaxd, "-d", "-q", spool, "-l", "127.0.0.1", "-i", std::to_string(port_)}, "hfaxd");
    faxq_ = Spawn({kFaxq, "-D", "-q", spool}, "faxq");
    return support::Eventually([&] { return Accepts(); }, std::chrono::seconds(20)) &&
           support::Eventually([&] { return std::filesystem::exists(Root() / "FIFO"); }, std::chrono::seconds(20));
  }
  void Stop() {
    End(hfaxd_);
    End(faxq_);
  }
  int Port() const { return port_; }
  const std::filesystem::path& Root() const { return folder_.Path(); }
  // A job's queue file (sendq/qN or doneq/qN), for what the test checks.
  std::string JobFile(int job) const {
    for (const char* queue : {"sendq", "doneq"}) {
      std::ifstream in(Root() / queue / ("q" + std::to_string(job)));
      if (in) return {std::istreambuf_iterator<char>(in), {}};
    }
    return {};
  }

  // Everything in the spool to the fax user, as the servers keep it.
  void GiveToFaxUser() const {
    const passwd* user = getpwnam("uucp");
    if (user == nullptr) return;
    lchown(Root().c_str(), user->pw_uid, user->pw_gid);
    for (const auto& e : std::filesystem::recursive_directory_iterator(Root()))
      lchown(e.path().c_str(), user->pw_uid, user->pw_gid);
  }

 private:
  static int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
  }
  bool Accepts() const {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool accepted = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return accepted;
  }
  pid_t Spawn(std::vector<std::string> args, const std::string& name) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out = (log_.Path() / (name + ".out")).string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }
  static void End(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    if (!support::Eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(5))) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    pid = -1;
  }
  support::TempFolder folder_{"hylafax_spool"};
  support::TempFolder log_{"hylafax_log"};
  int port_ = 0;
  pid_t hfaxd_ = -1;
  pid_t faxq_ = -1;
};

}  // namespace cas_test
