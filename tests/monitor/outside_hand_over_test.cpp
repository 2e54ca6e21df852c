// A document handed over from another shell: `rixo handover` reaches the
// resident monitor through the host's control socket, served while a
// program of the workstation waits for a key, and hears what became of it.
#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>

#include "platform/host/durable_file.h"
#include "tests/support/eventually.h"
#include "tests/support/outside_commands.h"

namespace monitor {
namespace {

using support::OutsideCommands;
using support::Said;
using support::TivoraPc;
using namespace std::chrono_literals;
using OutsideHandOver = OutsideCommands;

TEST_F(OutsideHandOver, QueuedAnswerNamesTheEventTheQueueHolds) {
  InstallWithPages();
  std::future<Said> client = Command("LETTER", "5551234@Smith");
  Wait([&] { return Ready(client); });
  const Said said = client.get();
  ASSERT_EQ(said.code, 0) << said.err;
  const std::string prefix = "Queued as event ";
  ASSERT_EQ(said.out.rfind(prefix, 0), 0u) << said.out;
  const int handle = std::stoi(said.out.substr(prefix.size()));
  EXPECT_EQ(said.out, prefix + std::to_string(handle) + ": LETTER to 5551234@Smith\n");
  const std::optional<cas::Event> event = bench_.ws->Driver()->Snapshot(static_cast<std::uint16_t>(handle));
  ASSERT_TRUE(event);
  EXPECT_EQ(event->header.destinationName.Str(), "Smith");
  EXPECT_EQ(bench_.ws->Environment().SwitchLockDepth(), 0);
}

TEST_F(OutsideHandOver, EachRefusalHasItsReasonAndCode) {
  InstallWithPages();
  bench_.WriteDocument("HOLE.FAX", 2, {"PAGE1", "NOFILE"});
  support::WriteFile(bench_.Fax("SHORT.FAX"), std::string(90, '\1'));
  struct Case {
    const char* document;
    const char* destination;
    int code;
    const char* says;
  };
  const Case cases[] = {
      {"HOLE", "1", 5, "TIVORA refused HOLE: \"Fax contains empty pages...\""},
      {"GONE", "1", 6, "there is no document C:\\RIXO\\FAX\\GONE.FAX"},
      {"SHORT", "1", 6, "C:\\RIXO\\FAX\\SHORT.FAX holds 90 bytes, less than its 91-byte page list"},
      {"LETTER", "NOPE@Smith", 7, "the fax driver refused LETTER: -641 Bad phone number"},
      {"..\\X", "1", 2, "without a drive or folder"},
  };
  for (const Case& c : cases) {
    std::future<Said> client = Command(c.document, c.destination);
    Wait([&] { return Ready(client); });
    const Said said = client.get();
    EXPECT_EQ(said.code, c.code) << c.document;
    EXPECT_NE(said.err.find(c.says), std::string::npos) << c.document << ": " << said.err;
    EXPECT_EQ(said.out, "") << c.document;
  }
  EXPECT_TRUE(bench_.ws->Driver()->Events().empty());
}

// The box waits for a key on the workstation; its requester is answered
// before that, and a request that comes while it waits is served too. No
// key comes until both are answered, so the box stood all that time.
TEST_F(OutsideHandOver, ErrorBoxWaitingForAKeyKeepsNobodyWaiting) {
  InstallWithPages();
  bench_.WriteDocument("HOLE.FAX", 1, {"NOFILE"});
  std::future<Said> refused = Command("HOLE", "1");
  std::future<Said> behind;
  Wait([&] { return Ready(refused) && Ready(behind); },
       [&] {
         if (BoxShown() && !behind.valid()) behind = Command("LETTER", "2@Later");
       });
  const Said first = refused.get(), second = behind.get();
  EXPECT_EQ(first.code, 5) << first.err;
  EXPECT_EQ(second.code, 0) << second.err;
  EXPECT_EQ(bench_.ws->Driver()->Events().size(), 1u);
  EXPECT_EQ(bench_.ws->Environment().SwitchLockDepth(), 0);
}

// Boxes of refused hand-overs wait in turn, one on the screen at a time, and
// hold nobody: the good hand-over after twenty of them is answered while no
// key has been pressed, and each key pressed then takes one box away.
TEST_F(OutsideHandOver, TwentyRefusedHandOversThenAGoodOneIsAnsweredAtOnce) {
  InstallWithPages();
  bench_.WriteDocument("HOLE.FAX", 1, {"NOFILE"});
  std::future<std::vector<Said>> client = std::async(std::launch::async, [this] {
    std::vector<Said> said;
    for (int i = 0; i < 20; ++i) said.push_back(RunHere("handover", {"HOLE", std::to_string(i)}));
    said.push_back(RunHere("handover", {"LETTER", "5551234@Good"}));
    return said;
  });
  const std::uint64_t keysBefore = bench_.ws->Environment().KeysTaken();
  Wait([&] { return client.wait_for(0ms) == std::future_status::ready; });
  const std::vector<Said> said = client.get();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(said[i].code, 5) << i << ": " << said[i].err;
  EXPECT_EQ(said[20].code, 0) << said[20].err;
  EXPECT_EQ(bench_.ws->Driver()->Events().size(), 1u);
  // The program saw its first key once each of the twenty boxes had taken one.
  EXPECT_EQ(bench_.ws->Environment().KeysTaken() - keysBefore, 21u);
  EXPECT_EQ(bench_.ws->Environment().HeldWindows(), 0u);
  EXPECT_EQ(bench_.ws->Environment().SwitchLockDepth(), 0);
}

// A caller that asks again with the same id hears the first answer, word
// for word, and nothing more is queued; another id is another fax.
TEST_F(OutsideHandOver, ARequestAskedAgainIsAnsweredAsTheFirstTimeAndQueuedOnce) {
  InstallWithPages();
  bench_.WriteDocument("OTHER.FAX", 1, {"PAGE1"});
  const Said first = Served("handover", {"--id", "order-7", "LETTER", "5551234@Smith"});
  ASSERT_EQ(first.code, 0) << first.err;
  const Said again = Served("handover", {"--id", "order-7", "OTHER", "999@Else"});
  EXPECT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(again.out, first.out);
  EXPECT_EQ(bench_.ws->Driver()->Events().size(), 1u);
  EXPECT_EQ(Served("handover", {"--id", "order-8", "LETTER", "5551234@Smith"}).code, 0);
  EXPECT_EQ(Served("handover", {"LETTER", "5551234@Smith"}).code, 0);
  EXPECT_EQ(bench_.ws->Driver()->Events().size(), 3u);
  // A refusal is not remembered: the same id asked again is tried again.
  EXPECT_EQ(Served("handover", {"--id", "order-9", "GONE", "1"}).code, 6);
  EXPECT_EQ(Served("handover", {"--id", "order-9", "LETTER", "1"}).code, 0);
}

// The engine's thread stops in the middle of a call's step, writing what
// the call has reached to the event's control file; meanwhile another
// shell's hand-over is served, queued and answered. Nothing on the
// workstation's flow (the monitor's poll, the submission, the socket)
// waits for the call's next step.
TEST_F(OutsideHandOver, AHandOverIsAnsweredWhileTheCallOnTheLineIsMidStep) {
  InstallWithPages();
  std::future<Said> first = Command("LETTER", "5551234@Smith");
  Wait([&] { return Ready(first); });
  ASSERT_EQ(first.get().code, 0);
  cas::InstantEngine& engine = bench_.Engine();
  ASSERT_TRUE(engine.Step());  // the call is dialled
  ASSERT_TRUE(engine.Busy());

  std::mutex mutex;
  std::condition_variable released;
  bool held = true, inWrite = false;
  bench_.ws->Driver()->SetQueueWriter([&](const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
    if (file.filename() == "E00001.CTL") {
      std::unique_lock lock(mutex);
      inWrite = true;
      released.wait(lock, [&] { return !held; });
    }
    return host::WriteWhole(file, bytes.data(), bytes.size());
  });
  const auto release = [&] {
    {
      std::lock_guard lock(mutex);
      held = false;
    }
    released.notify_all();
  };
  const auto writing = [&] {
    std::lock_guard lock(mutex);
    return inWrite;
  };
  std::future<bool> step = std::async(std::launch::async, [&] { return engine.Step(); });
  struct Releaser {
    decltype(release)& go;
    ~Releaser() { go(); }
  } releaser{release};
  ASSERT_TRUE(support::Eventually(writing));

  std::future<Said> second = Command("LETTER", "5559876@Jones");
  Wait([&] { return Ready(second); });
  const Said said = second.get();
  EXPECT_EQ(said.code, 0) << said.err;
  EXPECT_EQ(said.out, "Queued as event 2: LETTER to 5559876@Jones\n");
  EXPECT_EQ(step.wait_for(0ms), std::future_status::timeout);  // the call's step still waits in its write
  release();
  EXPECT_TRUE(step.get());
  ASSERT_TRUE(bench_.ws->Driver()->Snapshot(2));
  EXPECT_EQ(bench_.ws->Driver()->Snapshot(2)->Status(), cas::kWaiting);
}

TEST_F(OutsideHandOver, WithoutTheMonitorTheCommandSaysSo) {
  std::future<Said> client = Command("LETTER", "1");
  Wait([&] { return Ready(client); });
  const Said said = client.get();
  EXPECT_EQ(said.code, 3);
  EXPECT_NE(said.err.find("TIVORA is not installed"), std::string::npos);
}

// Twenty clients at once, a thousand hand-overs: every one is answered, and
// every one answered as queued is in the queue, under the handle it was told.
TEST_F(OutsideHandOver, ParallelBurstIsAnsweredWholeAndQueuedWhole) {
  InstallWithPages();
  constexpr int kClients = 20, kEach = 50;
  std::vector<std::future<std::vector<Said>>> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.push_back(std::async(std::launch::async, [this, c] {
      std::vector<Said> said;
      for (int i = 0; i < kEach; ++i)
        said.push_back(RunHere("handover", {"LETTER", "5551234@B" + std::to_string(c * kEach + i)}));
      return said;
    }));
  }
  Wait([&] {
    return std::all_of(clients.begin(), clients.end(),
                       [](auto& f) { return f.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; });
  });
  std::map<int, std::string> queued;  // handle -> destination
  int answers = 0;
  for (auto& client : clients) {
    for (const Said& said : client.get()) {
      ++answers;
      ASSERT_EQ(said.code, 0) << said.err;
      const std::string prefix = "Queued as event ";
      const int handle = std::stoi(said.out.substr(prefix.size()));
      const std::string name = said.out.substr(said.out.find('@') + 1, said.out.size() - said.out.find('@') - 2);
      EXPECT_TRUE(queued.emplace(handle, name).second) << "handle told twice: " << handle;
    }
  }
  EXPECT_EQ(answers, kClients * kEach);
  std::map<int, std::string> held;
  for (const cas::Event& e : bench_.ws->Driver()->Events()) held[e.handle] = e.header.destinationName.Str();
  EXPECT_EQ(held, queued);
}

}  // namespace
}  // namespace monitor
