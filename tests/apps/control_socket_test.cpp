/*
 * Checks the local socket over which a command hands its words to the running workstation and gets
 * back an exit code, output and error text. The server works only while Serve is called, so the
 * tests call it in their own thread and let the client wait in another, with ServeUntil bringing
 * the two together. Echo answers with the words and records them in calls_, which shows whether a
 * request reached the handler. Well-formed requests go through Ask, while broken ones are sent as
 * raw bytes. The last test looks at how the socket's path is chosen.
 */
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

#include "apps/rixo/control_client.h"
#include "tests/support/temp_folder.h"

namespace rixo {
namespace {

using namespace std::chrono_literals;

class ControlSocket : public ::testing::Test {
 protected:
  void SetUp() override { path_ = (folder_.Path() / "rixo.sock").string(); }

  std::unique_ptr<ControlServer> OpenServer() {
    ControlServer::OpenResult opened = ControlServer::Open(path_);
    EXPECT_TRUE(opened.server) << opened.error;
    return std::move(opened.server);
  }

  // Answers every request with its words joined, and records them.
  ControlHandler Echo() {
    return [this](const ControlRequest& request, ControlAnswer& answer) {
      calls_.push_back(request.words);
      for (const std::string& word : request.words) answer.Out() << "[" << word << "]";
      answer.Err() << "err";
      answer.Send(static_cast<int>(request.words.size()));
    };
  }

  // Serves in this thread, as in the programs' flow, until the client that
  // runs in another is done.
  template <typename T>
  T ServeUntil(ControlServer& server, std::future<T>& client, const ControlHandler& handler) {
    // Each round waits up to 1 ms for the client and then serves once, so the waits add up to
    // about 5 s at most. After that get() blocks until the client's own deadline ends it.
    for (int i = 0; i < 5000 && client.wait_for(1ms) != std::future_status::ready; ++i) server.Serve(handler);
    return client.get();
  }

  std::future<Exchange> AskLater(std::vector<std::string> words, std::chrono::milliseconds deadline = 5s) {
    // The words are copied into the task because it may run after this call has returned. A future
    // from std::async waits for its thread when it is destroyed, so path_ outlives the use made of
    // it.
    return std::async(std::launch::async, [this, words, deadline] { return Ask(path_, {words}, deadline); });
  }

  // A raw client: sends bytes (and maybe closes its sending side); the
  // exit code of the reply, or -1 when none came.
  int RawExchange(ControlServer& server, const std::vector<std::uint8_t>& bytes, bool shutWrite) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must fit into sun_path with its closing zero, which is why the temporary folder has
    // a short name.
    std::strcpy(address.sun_path, path_.c_str());
    // The connection is made before the server is served, because the kernel completes it for a
    // listening socket without an accept.
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(send(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    // Closing the sending side tells the server that no more bytes will come, while the reply can
    // still be read.
    if (shutWrite) shutdown(fd, SHUT_WR);
    std::future<int> reply = std::async(std::launch::async, [fd] {
      unsigned char code = 0;
      // The reply begins with the exit code, so one byte is enough. An end of file without a reply
      // gives -1.
      return recv(fd, &code, 1, 0) == 1 ? code : -1;
    });
    const int got = ServeUntil(server, reply, Echo());
    close(fd);
    return got;
  }

  support::TempFolder folder_{"rixo-sock"};
  std::string path_;
  std::vector<std::vector<std::string>> calls_;
};

TEST_F(ControlSocket, WordsReachTheHandlerAndItsAnswerTheClient) {
  auto server = OpenServer();
  // A request gives each word's length in two bytes, so 65000 still fits and the 70000 below does
  // not. Two empty words must come back as "[][]" with code 2, not as one word or none.
  const std::string longest(65000, 'N');
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"handover", "REPORT", "0529123456@Smith"}, std::vector<std::string>{"", ""},
        std::vector<std::string>{longest}}) {
    std::future<Exchange> client = AskLater(words);
    const Exchange got = ServeUntil(*server, client, Echo());
    ASSERT_EQ(got.state, ExchangeState::Answered);
    EXPECT_EQ(got.reply.exitCode, static_cast<int>(words.size()));
    std::string expected;
    for (const std::string& word : words) expected += "[" + word + "]";
    EXPECT_EQ(got.reply.out, expected);
    EXPECT_EQ(got.reply.err, "err");
  }
  EXPECT_EQ(calls_.size(), 3u);
  // Nobody serves the socket during this call, so the refusal comes from the client's side and not
  // from the server.
  EXPECT_EQ(Ask(path_, {{std::string(70000, 'x')}}, 1s).state, ExchangeState::TooLong);
}

TEST_F(ControlSocket, SocketIsForItsOwnerOnly) {
  auto server = OpenServer();
  struct stat info {};
  // lstat looks at the path itself, so a link to a socket elsewhere would not pass.
  ASSERT_EQ(lstat(path_.c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_uid, geteuid());
}

TEST_F(ControlSocket, MalformedRequestsAreRefusedAndCallNothing) {
  auto server = OpenServer();
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool shutWrite;
  };
  // A sound request here is 'R', the number of words, then each word's length and bytes, with both
  // numbers in two bytes, low byte first. The third case promises 5 bytes and brings one. The last
  // two close their sending side, so the server learns that the rest is not coming.
  const Case cases[] = {
      {"unknown form", {'X', 1, 0, 1, 0, 'A'}, false},
      {"bytes after the request", {'R', 1, 0, 1, 0, 'A', 'Z'}, false},
      {"cut short, then closed", {'R', 1, 0, 5, 0, 'A'}, true},
      {"only the form, then closed", {'R'}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(RawExchange(*server, c.bytes, c.shutWrite), 2) << c.what;
  EXPECT_TRUE(calls_.empty());
}

TEST_F(ControlSocket, ClientThatGaveUpGetsNothingDone) {
  auto server = OpenServer();
  // The workstation was busy: the client's wait ran out before any serve.
  EXPECT_EQ(Ask(path_, {{"handover", "REPORT", "1"}}, 10ms).state, ExchangeState::NoAnswer);
  // The request was sent and may still lie in the connection. Twenty rounds give the server the
  // chance to read it, and it must not carry out a handover whose sender has already reported
  // failure.
  for (int i = 0; i < 20; ++i) server->Serve(Echo());
  EXPECT_TRUE(calls_.empty());
}

TEST_F(ControlSocket, WithoutAServerTheClientKnowsAtOnce) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Ask(path_, {{"queue"}}, 10s).state, ExchangeState::NoWorkstation);
  // The client may wait 10 s, so coming back in under 5 s shows that a missing server is noticed
  // without using up that wait.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST_F(ControlSocket, SilentConnectionIsDroppedAfterItsDeadline) {
  auto server = OpenServer();
  server->SetRequestDeadline(0ms);
  // The request breaks off after two bytes and the sending side stays open, so nothing but the
  // server's deadline can end it. With 0 ms it has run out at once.
  EXPECT_EQ(RawExchange(*server, {'R', 3}, false), 2);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(ControlSocket, StaleSocketIsReplacedLiveOneRefused) {
  {
    // A host that died without cleaning up leaves its socket file behind.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path_.c_str());
    // Binding creates the socket file and closing the descriptor does not remove it, so the path
    // exists with nobody listening behind it.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
  }
  auto first = OpenServer();
  ASSERT_TRUE(first);
  ControlServer::OpenResult second = ControlServer::Open(path_);
  EXPECT_FALSE(second.server);
  EXPECT_NE(second.error.find("another workstation is running"), std::string::npos);
  // A server that ends in the normal way takes its socket file with it.
  first.reset();
  EXPECT_FALSE(std::filesystem::exists(path_));
}

// Idle connections cost only their descriptors: two hundred of them, saying
// nothing, do not keep a request behind them waiting.
TEST_F(ControlSocket, IdleConnectionsDoNotStallTheNextRequest) {
  auto server = OpenServer();
  std::vector<int> idle;
  for (int i = 0; i < 200; ++i) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path_.c_str());
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    idle.push_back(fd);
    // Serving once after each connection lets the server take it out of the listen queue, which
    // might otherwise fill up and block a later connect.
    server->Serve(Echo());
  }
  std::future<Exchange> client = AskLater({"queue"});
  const Exchange got = ServeUntil(*server, client, Echo());
  EXPECT_EQ(got.state, ExchangeState::Answered);
  EXPECT_EQ(calls_.size(), 1u);
  for (int fd : idle) close(fd);
}

// A handler that waits (the monitor's error box) answers first; the server
// entered again from its wait serves the next request before it returns.
TEST_F(ControlSocket, RequestBehindAWaitingOneIsServedMeanwhile) {
  auto server = OpenServer();
  std::future<Exchange> first = AskLater({"first"});
  std::future<Exchange> second;
  std::vector<std::string> order;
  // The handler refers to itself by name, because the nested Serve below has to be given the same
  // handler.
  ControlHandler handler = [&](const ControlRequest& request, ControlAnswer& answer) {
    order.push_back(request.words[0]);
    // The answer goes out before the wait begins, so the first client has its code while the
    // handler is still busy.
    answer.Send(5);
    if (request.words[0] != "first") return;
    second = AskLater({"second"});
    // The wait for a key: other requests are served from inside it.
    while (second.wait_for(1ms) != std::future_status::ready) server->Serve(handler);
    order.push_back("first done");
  };
  EXPECT_EQ(ServeUntil(*server, first, handler).reply.exitCode, 5);
  // The second future is set by now: the first request's handler runs within a Serve of this
  // thread, so ServeUntil cannot return before that handler has.
  EXPECT_EQ(second.get().reply.exitCode, 5);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "first done"}));
}

TEST(ControlSocketPath, OnePerDriveCFolderInTheRuntimeDirectory) {
  support::TempFolder c{"rixo-c"};
  std::filesystem::create_directories(c.Path() / "one");
  std::filesystem::create_directories(c.Path() / "two");
  // The link and the path through ".." below name the folder "one" in other ways. They must lead
  // to the same socket, or two workstations could run on one drive C.
  std::filesystem::create_directory_symlink(c.Path() / "one", c.Path() / "link");
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  // The value is copied because setenv may make the pointer from getenv invalid.
  const std::string keep = saved ? saved : "";
  setenv("XDG_RUNTIME_DIR", "/run/user/4242", 1);
  const std::string one = ControlSocketPath(c.Path() / "one").path;
  EXPECT_EQ(one.rfind("/run/user/4242/rixo-", 0), 0u) << one;
  EXPECT_NE(ControlSocketPath(c.Path() / "two").path, one);
  EXPECT_EQ(ControlSocketPath(c.Path() / "link").path, one);
  EXPECT_EQ(ControlSocketPath(c.Path() / "two" / ".." / "one").path, one);
  unsetenv("XDG_RUNTIME_DIR");
  const SocketPath fallback = ControlSocketPath(c.Path() / "one");
  const std::string folder = "/tmp/rixo-" + std::to_string(geteuid());
  EXPECT_EQ(fallback.path.rfind(folder + "/rixo-", 0), 0u) << fallback.error;
  struct stat info {};
  ASSERT_EQ(lstat(folder.c_str(), &info), 0);
  // Other users can write to /tmp, so the folder made there for the sockets must give group and
  // others no rights at all.
  EXPECT_EQ(info.st_mode & 077, 0u);
  if (!keep.empty()) setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
}

}  // namespace
}  // namespace rixo
