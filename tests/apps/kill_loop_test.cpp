// The host killed (SIGKILL) at random moments while hand-overs go on, then
// started again, round after round, the callers asking again with the same
// request id for what got no answer: no hand-over answered as queued is
// lost, and none is in the queue twice, also when the first asking was
// queued just before the kill and only its caller never heard.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <future>
#include <map>
#include <random>
#include <sstream>

#include "apps/rixo/commands.h"
#include "apps/rixo/queue_files.h"
#include "apps/rixo/workstation.h"
#include "tests/support/host_process.h"
#include "tests/support/temp_folder.h"

namespace rixo {
namespace {

using support::Eventually;
using support::HostProcess;
namespace fs = std::filesystem;

class KillLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::permissions(run_.Path(), fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", run_.Path().c_str(), 1);
    // Every number is busy: the tasks wait for their next try instead of
    // keeping the line (and the machine) busy.
    Write(c_.Path() / "CAS" / "CAS.INI", "other-stations = busy\r\n");
    std::string pages(91, '\0');
    pages[0] = 1;
    pages[1] = 5;
    pages.replace(2, 5, "PAGE1");
    Write(c_.Path() / "RIXO" / "FAX" / "LETTER.FAX", pages);
    Write(c_.Path() / "PAGE1.PAG", "one page\r\n");
  }
  static void Write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
  std::unique_ptr<HostProcess> Start() {
    auto host = std::make_unique<HostProcess>(std::vector<std::string>{"--drive", "C=" + c_.Path().string()},
                                              std::vector<std::string>{"XDG_RUNTIME_DIR=" + run_.Path().string()},
                                              out_.Path());
    const fs::path lock = c_.Path() / "CAS" / "QUEUE" / "rixo.lock";
    EXPECT_TRUE(Eventually([&] {
      std::ifstream in(lock);
      int pid = 0;
      return in >> pid && pid == host->Pid() && std::distance(fs::directory_iterator(run_.Path()), {}) > 0;
    })) << host->Err();
    return host;
  }
  // One hand-over, its name its request id; the handle it was answered
  // with, or 0.
  int HandOver(const std::string& name) {
    std::ostringstream out, err;
    const int code = RunCommand(*FindCommand("handover"),
                                {"--drive", "C=" + c_.Path().string(), "--wait", "5", "--id", name, "LETTER",
                                 "5551234@" + name},
                                out, err);
    return code == 0 ? std::stoi(out.str().substr(std::string("Queued as event ").size())) : 0;
  }

  support::TempFolder c_{"rixo-kill-c"}, run_{"rixo-kill-run"}, out_{"rixo-kill-out"};
};

TEST_F(KillLoop, NothingAnsweredIsLostNothingIsDoubled) {
  constexpr int kRounds = 6, kClients = 4, kEach = 5;
  std::mt19937 random(std::random_device{}());
  std::map<std::string, int> answered;  // destination name -> handle told
  std::vector<std::string> unanswered;  // asked again in the next round
  int tried = 0, askedAgain = 0;
  for (int round = 0; round <= kRounds; ++round) {
    std::unique_ptr<HostProcess> host = Start();
    // Once the monitor takes documents, the clients go; the host is killed
    // after a random number of answers, a random moment later. The last
    // round only asks again what got no answer.
    const std::string probe = "P" + std::to_string(round);
    ASSERT_TRUE(Eventually([&] { return (answered[probe] = HandOver(probe)) > 0; })) << host->Err();
    std::vector<std::vector<std::string>> names(kClients);
    for (std::size_t i = 0; i < unanswered.size(); ++i) names[i % kClients].push_back(unanswered[i]);
    askedAgain += static_cast<int>(unanswered.size());
    unanswered.clear();
    for (int c = 0; round < kRounds && c < kClients; ++c)
      for (int i = 0; i < kEach; ++i, ++tried)
        names[c].push_back("K" + std::to_string(round) + "-" + std::to_string(c) + "-" + std::to_string(i));
    std::atomic<int> answers{0};
    std::vector<std::future<std::vector<std::pair<std::string, int>>>> clients;
    for (int c = 0; c < kClients; ++c) {
      clients.push_back(std::async(std::launch::async, [this, &answers, mine = names[c]] {
        std::vector<std::pair<std::string, int>> said;
        for (const std::string& name : mine) {
          said.emplace_back(name, HandOver(name));
          ++answers;
        }
        return said;
      }));
    }
    if (round < kRounds) {
      const int killAfter = std::uniform_int_distribution<int>(0, kClients * kEach - 1)(random);
      Eventually([&] { return answers >= killAfter; });
      std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
      host->Kill();
    }
    for (auto& client : clients) {
      for (const auto& [name, handle] : client.get()) {
        if (handle > 0)
          answered[name] = handle;
        else
          unanswered.push_back(name);
      }
    }
  }
  EXPECT_TRUE(unanswered.empty()) << unanswered.size() << " never answered, " << unanswered.front();
  std::map<std::string, std::vector<int>> held;  // destination name -> handles in the queues
  std::ostringstream out, err;
  const CommandCall call{"queue", {}, {}, c_.Path(), std::chrono::seconds(5), out, err};
  ASSERT_EQ(WithQueueFiles(call, cas::QueueAccess::kLook,
                           [&](Workstation& ws) {
                             for (const cas::Event& e : ws.Driver()->Events())
                               held[e.header.destinationName.Str()].push_back(e.handle);
                             return 0;
                           }),
            0)
      << err.str();
  int lost = 0, doubled = 0;
  for (const auto& [name, handle] : answered)
    if (held[name] != std::vector<int>{handle}) ++lost;
  for (const auto& [name, handles] : held) doubled += handles.size() > 1;
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(doubled, 0);
  EXPECT_EQ(static_cast<int>(answered.size()), tried + kRounds + 1);
  RecordProperty("answered", static_cast<int>(answered.size()));
  // Those the kill cut off before their answer, asked again: each queued
  // once, whether its first asking had been queued or not.
  RecordProperty("asked_again", askedAgain);
}

}  // namespace
}  // namespace rixo
