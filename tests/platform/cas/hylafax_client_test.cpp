// The HylaFAX client protocol against a real hfaxd and faxq on a spool of
// the test's own: logins, a job submitted with its document and found
// again, a kill, a half-made job left behind by a lost connection, the
// receive queue listed and a received fax fetched.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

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
      hf::ParseReceived("fax1.tif|2| |uucp|555 0100|\n../etc/hosts.hfaxd|1| |x|y|\n.hidden|1| |x|y|\n");
  ASSERT_EQ(faxes.size(), 1u);
  EXPECT_EQ(faxes[0].file, "fax1.tif");
  EXPECT_EQ(faxes[0].sender, "555 0100");
}

}  // namespace
}  // namespace cas_test
