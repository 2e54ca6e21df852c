#include "apps/rixo/control_socket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <sstream>
#include <thread>

#include "apps/rixo/handover_command.h"

namespace rixo {
namespace {

using namespace std::chrono_literals;

// The registry as the socket sees it; only the entry calls matter here.
class FakeServices : public env::EnvServiceTable {
 public:
  bool ModulePresent(std::uint16_t) override { return true; }
  void GetModule(std::uint16_t, env::ModuleInterface&) override {}
  void RegisterEntry(std::string_view name, env::EntryProc proc) override { entries[std::string(name)] = proc; }
  bool EntryPresent(std::string_view name) override { return entries.count(std::string(name)) != 0; }
  void GetEntry(std::string_view name, env::EntryProc& proc) override {
    if (auto it = entries.find(std::string(name)); it != entries.end()) proc = it->second;
  }
  void LockSwitching() override {}
  void UnlockSwitching() override {}
  const env::TaskRecord* CurrentTaskPtr() override { return nullptr; }
  const std::uint16_t* IdentWordPtr() override { return nullptr; }

  std::map<std::string, env::EntryProc> entries;
};

class ControlSocket : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("rixo-sock-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    path_ = (folder_ / "rixo.sock").string();
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::unique_ptr<ControlServer> OpenServer() {
    ControlServer::OpenResult opened = ControlServer::Open(path_);
    EXPECT_TRUE(opened.server) << opened.error;
    return std::move(opened.server);
  }

  void RegisterRecorder() {
    services_.RegisterEntry("TIVORA", [this](const env::EntryArgs& args) {
      calls_.emplace_back();
      for (const auto& a : args) calls_.back().push_back(a.Str());
    });
  }

  // Serves until the client's answer is in: the server runs in this thread,
  // as it runs in the program's flow, and the client blocks in another.
  template <typename T>
  T ServeUntil(ControlServer& server, std::future<T>& client) {
    for (int i = 0; i < 2000 && client.wait_for(1ms) != std::future_status::ready; ++i) server.Serve(services_);
    return client.get();
  }

  // A raw client that sends bytes (and optionally closes its sending side)
  // and returns the reply byte, or -1.
  int RawExchange(ControlServer& server, const std::vector<std::uint8_t>& bytes, bool shutWrite) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path_.c_str());
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(send(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    if (shutWrite) shutdown(fd, SHUT_WR);
    std::future<int> reply = std::async(std::launch::async, [fd] {
      char c = 0;
      return recv(fd, &c, 1, 0) == 1 ? static_cast<unsigned char>(c) : -1;
    });
    const int got = ServeUntil(server, reply);
    close(fd);
    return got;
  }

  std::filesystem::path folder_;
  std::string path_;
  FakeServices services_;
  std::vector<std::vector<std::string>> calls_;
};

TEST_F(ControlSocket, HandsBothTextsToTheEntryAndSaysReached) {
  auto server = OpenServer();
  RegisterRecorder();
  std::ostringstream out, err;
  std::future<int> code = std::async(std::launch::async, [&] {
    return RunHandoverCommand({"REPORT", "0529123456@Smith"}, path_, 5s, out, err);
  });
  EXPECT_EQ(ServeUntil(*server, code), 0);
  EXPECT_EQ(out.str(), "Handed over to TIVORA: REPORT to 0529123456@Smith\n");
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0], (std::vector<std::string>{"REPORT", "0529123456@Smith"}));
}

TEST_F(ControlSocket, SocketIsForItsOwnerOnly) {
  auto server = OpenServer();
  struct stat info {};
  ASSERT_EQ(lstat(path_.c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_uid, geteuid());
}

TEST_F(ControlSocket, MalformedRequestsAreRefusedAndCallNothing) {
  auto server = OpenServer();
  RegisterRecorder();
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool shutWrite;
  };
  const Case cases[] = {
      {"unknown command", {'X', 1, 'A', 1, 'B'}, false},
      {"bytes after the request", {'H', 1, 'A', 1, 'B', 'Z'}, false},
      {"cut short, then closed", {'H', 5, 'A', 'B'}, true},
      {"only the command, then closed", {'H'}, true},
      {"second length missing", {'H', 0}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RawExchange(*server, c.bytes, c.shutWrite), 'E') << c.what;
  }
  EXPECT_TRUE(calls_.empty());
}

TEST_F(ControlSocket, EmptyAndLongestTextsPass) {
  auto server = OpenServer();
  RegisterRecorder();
  const std::string longest(255, 'N');
  std::future<HandOverOutcome> a =
      std::async(std::launch::async, [&] { return HandOver(path_, {"", ""}, 5s); });
  EXPECT_EQ(ServeUntil(*server, a), HandOverOutcome::Reached);
  std::future<HandOverOutcome> b =
      std::async(std::launch::async, [&] { return HandOver(path_, {longest, longest}, 5s); });
  EXPECT_EQ(ServeUntil(*server, b), HandOverOutcome::Reached);
  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_EQ(calls_[0], (std::vector<std::string>{"", ""}));
  EXPECT_EQ(calls_[1], (std::vector<std::string>{longest, longest}));
}

TEST_F(ControlSocket, TextOver255BytesIsRefusedBeforeSending) {
  auto server = OpenServer();
  RegisterRecorder();
  std::ostringstream out, err;
  EXPECT_EQ(RunHandoverCommand({std::string(256, 'D'), "1"}, path_, 1s, out, err), 2);
  EXPECT_NE(err.str().find("at most 255 bytes"), std::string::npos);
  server->Serve(services_);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(ControlSocket, WithoutTheMonitorTheCommandFails) {
  auto server = OpenServer();
  std::ostringstream out, err;
  std::future<int> code =
      std::async(std::launch::async, [&] { return RunHandoverCommand({"REPORT", "1"}, path_, 5s, out, err); });
  EXPECT_EQ(ServeUntil(*server, code), 3);
  EXPECT_NE(err.str().find("TIVORA is not installed"), std::string::npos);
}

TEST_F(ControlSocket, WithoutAWorkstationTheCommandSaysSoAndFails) {
  std::ostringstream out, err;
  EXPECT_EQ(RunHandoverCommand({"REPORT", "1"}, path_, 1s, out, err), 1);
  EXPECT_EQ(err.str(), "rixo handover: no fax workstation is running (nothing answers at " + path_ + ")\n");
  EXPECT_EQ(out.str(), "");
}

TEST_F(ControlSocket, WrongArgumentCountShowsUsage) {
  std::ostringstream out, err;
  EXPECT_EQ(RunHandoverCommand({"REPORT"}, path_, 1s, out, err), 2);
  EXPECT_EQ(err.str(), "usage: rixo handover DOCUMENT DESTINATION\n");
}

TEST_F(ControlSocket, DocumentOutsideTheFaxFolderIsRefusedBeforeSending) {
  auto server = OpenServer();
  RegisterRecorder();
  for (const char* document : {"", "/home/me/report.fax", "C:\\RIXO\\FAX\\REPORT.FAX", "..\\SECRET", "REP*"}) {
    std::ostringstream out, err;
    EXPECT_EQ(RunHandoverCommand({document, "1"}, path_, 1s, out, err), 2) << document;
    EXPECT_NE(err.str().find("without a drive or folder"), std::string::npos) << document;
    EXPECT_EQ(out.str(), "") << document;
  }
  for (int i = 0; i < 20; ++i) server->Serve(services_);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(ControlSocket, ClientThatGaveUpGetsNothingHandedOver) {
  auto server = OpenServer();
  RegisterRecorder();
  // The workstation was busy: the client's wait ran out before any serve.
  EXPECT_EQ(HandOver(path_, {"REPORT", "1"}, 10ms), HandOverOutcome::NoAnswer);
  for (int i = 0; i < 20; ++i) server->Serve(services_);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(ControlSocket, SilentConnectionIsDroppedAfterItsDeadline) {
  auto server = OpenServer();
  server->SetRequestDeadline(0ms);
  RegisterRecorder();
  EXPECT_EQ(RawExchange(*server, {'H', 3}, false), 'E');
  EXPECT_TRUE(calls_.empty());
}

TEST_F(ControlSocket, StaleSocketIsReplacedLiveOneRefused) {
  {
    // A host that died without cleaning up leaves its socket file behind.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path_.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
  }
  auto first = OpenServer();
  ASSERT_TRUE(first);
  ControlServer::OpenResult second = ControlServer::Open(path_);
  EXPECT_FALSE(second.server);
  EXPECT_NE(second.error.find("another workstation is running"), std::string::npos);
  first.reset();
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(ControlSocket, EntryWaitingForAKeyDoesNotServeAgain) {
  auto server = OpenServer();
  int nested = 0;
  services_.RegisterEntry("TIVORA", [&](const env::EntryArgs&) {
    ++nested;
    server->Serve(services_);  // as a key wait inside the entry would
  });
  std::future<HandOverOutcome> a = std::async(std::launch::async, [&] { return HandOver(path_, {"A", "1"}, 5s); });
  EXPECT_EQ(ServeUntil(*server, a), HandOverOutcome::Reached);
  EXPECT_EQ(nested, 1);
}

TEST(ControlSocketPath, UsesTheRuntimeDirectory) {
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string keep = saved ? saved : "";
  setenv("XDG_RUNTIME_DIR", "/run/user/4242", 1);
  EXPECT_EQ(ControlSocketPath().path, "/run/user/4242/rixo.sock");
  unsetenv("XDG_RUNTIME_DIR");
  const SocketPath fallback = ControlSocketPath();
  EXPECT_EQ(fallback.path, "/tmp/rixo-" + std::to_string(geteuid()) + "/rixo.sock") << fallback.error;
  struct stat info {};
  ASSERT_EQ(lstat(("/tmp/rixo-" + std::to_string(geteuid())).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 077, 0u);
  if (saved) setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
}

}  // namespace
}  // namespace rixo
