// The HylaFAX client protocol against a real hfaxd and faxq on a spool of
// the test's own: logins, a job submitted with its document and found
// again, a kill, a half-made job left behind by a lost connection, the
// receive queue listed and a received fax fetched.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

#include "platform/cas/pages/fax_tiff.h"
#include "platform/cas/lines/hylafax/hylafax_client.h"
#include "platform/cas/lines/hylafax/hylafax_jobs.h"
#include "tests/platform/cas/hylafax_spool.h"

namespace cas_test {
namespace {

using namespace std::chrono_literals;
namespace hf = cas::hylafax;

// crypt("s3cret", "ab"), as hosts.hfaxd keeps a password.
constexpr const char* kAlice = "^alice@:1001:abhWCwoTZY2c6:";
constexpr const char* kBob = "^bob@:1002::";

// A one-page fax as a file, with a black bar across its top.
void WritePage(const std::filesystem::path& file) {
  cas::Bitmap page(cas::kFaxWidth, 1000);
  page.FillRect(0, 0, cas::kFaxWidth - 1, 99);
  ASSERT_TRUE(cas::WriteFaxTiff(file, {page}));
}

std::vector<std::uint8_t> Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}


// A proxy between a client and hfaxd that passes the session as it is,
// data connections too (the passive replies point at its own port), and
// cuts every connection once `cut` bytes of a document have gone up: a
// line that goes in the middle of an upload.
class CuttingProxy {
 public:
  CuttingProxy(int serverPort, std::size_t cut) : server_(serverPort), cut_(cut) {
    control_ = Listen(controlPort_);
    data_ = Listen(dataPort_);
    thread_ = std::thread([this] { Run(); });
  }
  ~CuttingProxy() {
    done_ = true;
    thread_.join();
    for (int fd : {control_, data_}) close(fd);
  }
  int Port() const { return controlPort_; }
  bool Cut() const { return cutDone_; }

 private:
  static int Listen(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd, 4);
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
    return fd;
  }
  static int Dial(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? fd : (close(fd), -1);
  }
  // The server's passive reply, pointed at the proxy's data port; the
  // server's own port kept for the next data connection.
  std::string Rewritten(std::string text) {
    static const std::regex passive(R"(\((\d+),(\d+),(\d+),(\d+),(\d+),(\d+)\))");
    std::smatch m;
    if (!std::regex_search(text, m, passive)) return text;
    serverData_ = std::stoi(m[5]) * 256 + std::stoi(m[6]);
    return m.prefix().str() + "(127,0,0,1," + std::to_string(dataPort_ / 256) + "," + std::to_string(dataPort_ % 256) +
           ")" + m.suffix().str();
  }
  void Run() {
    std::vector<pollfd> fds;
    int client = -1, server = -1, dataIn = -1, dataOut = -1;
    std::size_t uploaded = 0;
    std::string fromServer;
    const auto closeAll = [&] {
      for (int* fd : {&client, &server, &dataIn, &dataOut})
        if (*fd >= 0) close(std::exchange(*fd, -1));
    };
    char buffer[65536];
    while (!done_) {
      fds = {{control_, POLLIN, 0}, {data_, POLLIN, 0}, {client, POLLIN, 0}, {server, POLLIN, 0}, {dataIn, POLLIN, 0}};
      if (poll(fds.data(), fds.size(), 50) <= 0) continue;
      if (fds[0].revents & POLLIN) {
        client = accept4(control_, nullptr, nullptr, SOCK_CLOEXEC);
        server = Dial(server_);
      }
      if (fds[1].revents & POLLIN) {
        dataIn = accept4(data_, nullptr, nullptr, SOCK_CLOEXEC);
        dataOut = Dial(serverData_);
      }
      if (client >= 0 && (fds[2].revents & (POLLIN | POLLHUP))) {
        const ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) closeAll(); else send(server, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL);
      }
      if (server >= 0 && (fds[3].revents & (POLLIN | POLLHUP))) {
        const ssize_t n = recv(server, buffer, sizeof buffer, 0);
        if (n <= 0) {
          closeAll();
        } else {
          fromServer.append(buffer, static_cast<std::size_t>(n));
          for (std::size_t eol; (eol = fromServer.find('\n')) != std::string::npos;) {
            const std::string line = Rewritten(fromServer.substr(0, eol + 1));
            fromServer.erase(0, eol + 1);
            send(client, line.data(), line.size(), MSG_NOSIGNAL);
          }
        }
      }
      if (dataIn >= 0 && (fds[4].revents & (POLLIN | POLLHUP))) {
        const ssize_t n = recv(dataIn, buffer, sizeof buffer, 0);
        if (n <= 0) {
          close(std::exchange(dataIn, -1));
          close(std::exchange(dataOut, -1));
        } else if ((uploaded += static_cast<std::size_t>(n)) >= cut_) {
          cutDone_ = true;
          closeAll();
        } else {
          send(dataOut, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL);
        }
      }
    }
    closeAll();
  }

  int server_;
  std::size_t cut_;
  int control_ = -1, data_ = -1, controlPort_ = 0, dataPort_ = 0, serverData_ = 0;
  std::atomic<bool> done_{false}, cutDone_{false};
  std::thread thread_;
};

class HylafaxClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = HylafaxSpool::Skipped(); !why.empty()) GTEST_SKIP() << why;
    HylafaxSpool::Options options;
    options.clients = {kAlice, kBob};
    server_ = std::make_unique<HylafaxSpool>(options);
    ASSERT_TRUE(server_->StartHfaxd() && server_->StartFaxq()) << server_->Logs();
    WritePage(folder_.Path() / "page.tif");
    document_ = Bytes(folder_.Path() / "page.tif");
  }
  hf::Client& LoggedIn(const std::string& user = "bob", const std::string& password = "") {
    EXPECT_TRUE(client_.Connect("127.0.0.1", server_->Port())) << client_.Why();
    EXPECT_TRUE(client_.Login(user, password)) << client_.Why();
    return client_;
  }
  hf::JobRequest Request() const {
    hf::JobRequest request;
    request.number = "5550100";
    request.tag = "rixo-test:7";
    request.fromUser = "Test Desk";
    request.sendTime = "NOW";  // no modem: the job waits, it is not dialled
    return request;
  }

  support::TempFolder folder_{"hylafax_client"};
  std::unique_ptr<HylafaxSpool> server_;
  std::vector<std::uint8_t> document_;
  hf::Client client_{10s};
};

TEST_F(HylafaxClientTest, APasswordIsAskedForAndAWrongOneRefusedWithoutBeingShown) {
  ASSERT_TRUE(client_.Connect("127.0.0.1", server_->Port())) << client_.Why();
  EXPECT_FALSE(client_.Login("alice", "wrong-secret"));
  EXPECT_NE(client_.Why().find("alice"), std::string::npos) << client_.Why();
  EXPECT_EQ(client_.Why().find("wrong-secret"), std::string::npos) << client_.Why();
  hf::Client again{10s};
  ASSERT_TRUE(again.Connect("127.0.0.1", server_->Port()));
  EXPECT_TRUE(again.Login("alice", "s3cret")) << again.Why();
  hf::Client stranger{10s};
  ASSERT_TRUE(stranger.Connect("127.0.0.1", server_->Port()));
  EXPECT_FALSE(stranger.Login("mallory", ""));
}

TEST_F(HylafaxClientTest, ASubmittedJobWaitsOnTheServerWithItsParametersAndTag) {
  hf::Client& client = LoggedIn();
  const std::optional<int> job = hf::SubmitJob(client, Request(), document_);
  ASSERT_TRUE(job) << client.Why();
  const std::string queued = server_->JobFile(*job);
  EXPECT_NE(queued.find("number:5550100"), std::string::npos) << queued;
  EXPECT_NE(queued.find("jobtag:rixo-test:7"), std::string::npos) << queued;
  const std::optional<hf::JobState> state = hf::FindJob(client, *job);
  ASSERT_TRUE(state) << client.Why();
  EXPECT_EQ(state->phase, hf::JobState::Phase::kWaiting) << state->letter;
  EXPECT_EQ(state->tag, "rixo-test:7");
  EXPECT_EQ(state->owner, "bob");
  // Found again by its tag in a new session, as a restarted workstation would.
  hf::Client later{10s};
  ASSERT_TRUE(later.Connect("127.0.0.1", server_->Port()) && later.Login("bob", ""));
  const std::optional<std::vector<hf::JobState>> ours = hf::JobsTagged(later, "rixo-test:");
  ASSERT_TRUE(ours) << later.Why();
  ASSERT_EQ(ours->size(), 1u);
  EXPECT_EQ(ours->front().id, *job);
}

TEST_F(HylafaxClientTest, AKilledJobEndsOnTheServer) {
  hf::Client& client = LoggedIn();
  const std::optional<int> job = hf::SubmitJob(client, Request(), document_);
  ASSERT_TRUE(job) << client.Why();
  EXPECT_TRUE(hf::KillJob(client, *job)) << client.Why();
  std::optional<hf::JobState> state;
  EXPECT_TRUE(support::Eventually([&] {
    state = hf::FindJob(client, *job);
    return state && state->phase != hf::JobState::Phase::kWaiting;
  })) << (state ? state->letter : '?');
  EXPECT_NE(state->phase, hf::JobState::Phase::kRunning);
}

TEST_F(HylafaxClientTest, AJobRefusedBeforeItsSubmissionIsNotLeftOnTheServer) {
  hf::Client& client = LoggedIn();
  hf::JobRequest bad = Request();
  bad.sendTime = "tomorrow";
  int made = 0;
  EXPECT_FALSE(hf::SubmitJob(client, bad, document_, &made));
  EXPECT_NE(client.Why().find("SENDTIME"), std::string::npos) << client.Why();
  ASSERT_GT(made, 0);
  EXPECT_EQ(server_->JobFile(made), "");
  const std::optional<hf::JobState> state = hf::FindJob(client, made);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->phase, hf::JobState::Phase::kGone);
}

// The line goes while the document goes up: the server keeps no half job,
// and the upload made again gives the one job.
TEST_F(HylafaxClientTest, AnUploadCutOffLeavesNoHalfJobAndIsMadeAgainOnce) {
  std::vector<cas::Bitmap> pages(20, cas::Bitmap(cas::kFaxWidth, 2200));
  for (int p = 0; p < 20; ++p)
    for (int y = 0; y < 2200; y += 3) pages[p].FillRect((y * 7 + p) % 1600, y, (y * 7 + p) % 1600 + 100, y);
  ASSERT_TRUE(cas::WriteFaxTiff(folder_.Path() / "long.tif", pages));
  const std::vector<std::uint8_t> document = Bytes(folder_.Path() / "long.tif");
  ASSERT_GT(document.size(), 100000u);
  {
    CuttingProxy proxy(server_->Port(), document.size() / 2);
    hf::Client cut{10s};
    ASSERT_TRUE(cut.Connect("127.0.0.1", proxy.Port()) && cut.Login("bob", "")) << cut.Why();
    int made = 0;
    EXPECT_FALSE(hf::SubmitJob(cut, Request(), document, &made));
    EXPECT_TRUE(proxy.Cut());
    EXPECT_FALSE(cut.Connected());
    EXPECT_EQ(made, 0);
  }
  hf::Client& client = LoggedIn();
  // The server has let the lost session go, and nothing of it stays: no
  // job, no part of the document.
  EXPECT_TRUE(support::Eventually([&] {
    const std::optional<std::vector<hf::JobState>> tagged = hf::JobsTagged(client, "rixo-test:");
    return tagged && tagged->empty() && std::filesystem::is_empty(server_->Root() / "tmp");
  })) << server_->Logs();
  ASSERT_TRUE(hf::SubmitJob(client, Request(), document)) << client.Why();
  const std::optional<std::vector<hf::JobState>> tagged = hf::JobsTagged(client, "rixo-test:");
  ASSERT_TRUE(tagged);
  EXPECT_EQ(tagged->size(), 1u);
}

TEST_F(HylafaxClientTest, AServerThatIsNotThereIsSaidSoInTime) {
  server_->Stop();
  hf::Client client{2s};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(client.Connect("127.0.0.1", server_->Port()));
  EXPECT_NE(client.Why().find("cannot reach the fax server"), std::string::npos) << client.Why();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

TEST_F(HylafaxClientTest, AReceivedFaxIsListedAndFetchedWhole) {
  const std::filesystem::path fax = server_->Root() / "recvq" / "fax00001.tif";
  WritePage(fax);
  server_->GiveToFaxUser();
  const std::vector<std::uint8_t> bytes = Bytes(fax);
  hf::Client& client = LoggedIn();
  const std::optional<std::vector<hf::ReceivedFax>> received = hf::ListReceived(client);
  ASSERT_TRUE(received) << client.Why();
  ASSERT_EQ(received->size(), 1u);
  EXPECT_EQ(received->front().file, "fax00001.tif");
  const std::optional<std::vector<std::uint8_t>> fetched = client.Retrieve("recvq/fax00001.tif");
  ASSERT_TRUE(fetched) << client.Why();
  EXPECT_EQ(*fetched, bytes);
}

// hfaxd keeps the data connection of a transfer it refused and sends the
// next transfer over it: a file read after a refused STOR or RETR comes
// whole, and a file stored after one holds its bytes.
TEST_F(HylafaxClientTest, ATransferAfterARefusedOneComesWhole) {
  hf::Client& client = LoggedIn();
  const std::vector<std::uint8_t> mark{'o', 'n', 'e', '\n'}, other{'t', 'w', 'o', '\n'};
  ASSERT_TRUE(client.StoreNew("tmp/taken-a", mark)) << client.Why();
  EXPECT_FALSE(client.StoreNew("tmp/taken-a", other));  // the name is there
  EXPECT_EQ(client.Retrieve("tmp/taken-a"), mark) << client.Why();
  EXPECT_FALSE(client.Retrieve("tmp/taken-b"));  // not there
  ASSERT_TRUE(client.StoreNew("tmp/taken-b", other)) << client.Why();
  EXPECT_EQ(client.Retrieve("tmp/taken-b"), other) << client.Why();
}

// Listings as the server writes them, with what a hostile one could send.
TEST(HylafaxListings, LinesAreReadFieldByFieldAndNamesOutsideTheQueueDropped) {
  const std::vector<hf::JobState> jobs =
      hf::ParseJobs("12|R|1|3|1|2|rixo-ab:5|bob|ttyS0|Sending page 2|of 3\r\nnonsense\n|x|\n");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].id, 12);
  EXPECT_EQ(jobs[0].phase, hf::JobState::Phase::kRunning);
  EXPECT_EQ(jobs[0].pagesDone, 1);
  EXPECT_EQ(jobs[0].pagesTotal, 3);
  EXPECT_EQ(jobs[0].status, "Sending page 2|of 3");
  const std::vector<hf::ReceivedFax> faxes =
      hf::ParseReceived("fax1.tif|2| |uucp|-rw-r--|555 0100|No carrier|really\n../etc/hosts.hfaxd|1| |x|m|y|\n"
                        ".hidden|1| |x|m|y|\n");
  ASSERT_EQ(faxes.size(), 1u);
  EXPECT_EQ(faxes[0].file, "fax1.tif");
  EXPECT_EQ(faxes[0].mode, "-rw-r--");
  EXPECT_EQ(faxes[0].sender, "555 0100");
  EXPECT_EQ(faxes[0].error, "No carrier|really");
}

}  // namespace
}  // namespace cas_test
