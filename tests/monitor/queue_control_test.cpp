// `rixo queue` and `rixo cancel`: through the running workstation, and on
// the queue files when none runs.
#include "platform/cas/driver/journal.h"
#include "tests/support/host_files.h"
#include "tests/support/outside_commands.h"

namespace monitor {
namespace {

using support::OutsideCommands;
using support::Said;

// Adds a hand-over that yields the new event's handle, which the tests then pass to the queue
// commands.
class QueueControl : public OutsideCommands {
 protected:
  int HandOverNow(const std::string& destination) {
    const Said said = Served("handover", {"LETTER", destination});
    EXPECT_EQ(said.code, 0) << said.err;
    // The number starts right after the prefix and stoi stops at the colon, so "Queued as event
    // 12: LETTER..." gives 12. A failed hand-over gives 0, which cancel does not accept as a
    // handle.
    return said.code == 0 ? std::stoi(said.out.substr(std::string("Queued as event ").size())) : 0;
  }
  static bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

TEST_F(QueueControl, RunningWorkstationListsAndCancelsWaitingAndAbortsTheOneOnTheLine) {
  InstallWithPages();
  const int onLine = HandOverNow("0201234567@Smith");
  const int waiting = HandOverNow("0301234567@Jones");
  bench_.Engine().Step();  // the first is dialled and stays on the line
  Said listed = Served("queue", {});
  ASSERT_EQ(listed.code, 0) << listed.err;
  EXPECT_TRUE(Holds(listed.out, "Waiting: 1\n")) << listed.out;
  EXPECT_TRUE(Holds(listed.out, std::to_string(waiting) + "  Jones")) << listed.out;
  EXPECT_TRUE(Holds(listed.out, "On the line:\n     " + std::to_string(onLine) + "  Smith")) << listed.out;
  EXPECT_TRUE(Holds(listed.out, "Finished: none")) << listed.out;

  const Said cancelled = Served("cancel", {std::to_string(waiting)});
  EXPECT_EQ(cancelled.code, 0) << cancelled.err;
  EXPECT_EQ(cancelled.out, "Cancelled event " + std::to_string(waiting) + ": Jones\n");
  // The same command answers by where the event stands: "Cancelled" for one still waiting,
  // "Aborted" for the one on the line. Both end with the status kAborted and are then listed as
  // finished.
  const Said aborted = Served("cancel", {std::to_string(onLine)});
  EXPECT_EQ(aborted.code, 0) << aborted.err;
  EXPECT_EQ(aborted.out, "Aborted event " + std::to_string(onLine) + ": Smith\n");
  EXPECT_EQ(bench_.ws->Driver()->Snapshot(onLine)->Status(), cas::kAborted);
  EXPECT_EQ(bench_.ws->Driver()->Snapshot(waiting)->Status(), cas::kAborted);

  listed = Served("queue", {});
  EXPECT_TRUE(Holds(listed.out, "Waiting: none\nOn the line: nothing\nFinished: the last 2")) << listed.out;
  EXPECT_TRUE(Holds(listed.out, std::to_string(waiting) + "  Jones")) << listed.out;
  EXPECT_TRUE(Holds(listed.out, "5 Aborted")) << listed.out;
}

TEST_F(QueueControl, BadHandlesGetOneLineAndTheirOwnCode) {
  InstallWithPages();
  const int done = HandOverNow("0201234567@Smith");
  // Runs the event to its end, so its handle is still known but can no longer be cancelled. That
  // is code 6, apart from code 5 for a handle in no queue.
  bench_.Engine().RunUntilIdle();
  struct Case {
    std::string handle;
    int code;
    std::string says;
  };
  // "0" and "12x" are turned down as arguments with code 2; "12x" must not pass as 12.
  const Case cases[] = {
      {"777", 5, "rixo cancel: no queue holds event 777\n"},
      {std::to_string(done), 6, "rixo cancel: event " + std::to_string(done) + " has ended already (completed)\n"},
      {"0", 2, "rixo cancel: HANDLE is the number of an event"},
      {"12x", 2, "rixo cancel: HANDLE is the number of an event"},
  };
  for (const Case& c : cases) {
    const Said said = Served("cancel", {c.handle});
    EXPECT_EQ(said.code, c.code) << c.handle;
    // Only the start of the error text is compared, so the last two cases leave open how their
    // line goes on.
    EXPECT_EQ(said.err.substr(0, c.says.size()), c.says) << c.handle;
    EXPECT_EQ(said.out, "") << c.handle;
  }
}

// No workstation runs: the commands work on the files, under the queue's
// lock; while another holds the lock they say whose it is.
TEST_F(QueueControl, WithoutAWorkstationTheQueueFilesAreUsed) {
  InstallWithPages();
  const int waiting = HandOverNow("0201234567@Smith");
  server_.reset();  // the socket is gone: nothing answers

  // The workstation object still lives in this test's process and holds the queue lock, so the
  // command is refused with code 4 and names this very process.
  Said said = RunHere("queue", {});
  EXPECT_EQ(said.code, 4) << said.err;
  EXPECT_TRUE(Holds(said.err, "process " + std::to_string(getpid()))) << said.err;

  bench_.ws.reset();  // the workstation ends and lets its queue go
  said = RunHere("queue", {});
  ASSERT_EQ(said.code, 0) << said.err;
  EXPECT_TRUE(Holds(said.out, std::to_string(waiting) + "  Smith")) << said.out;
  // Now the command changes the files itself. The later runs read them afresh, so they show that
  // the abort was stored: the event is listed as finished, and a second cancel gets code 6, as
  // from a running workstation.
  said = RunHere("cancel", {std::to_string(waiting)});
  EXPECT_EQ(said.code, 0) << said.err;
  said = RunHere("queue", {});
  EXPECT_TRUE(Holds(said.out, "Waiting: none")) << said.out;
  EXPECT_TRUE(Holds(said.out, "send 5 Aborted")) << said.out;
  EXPECT_EQ(RunHere("cancel", {std::to_string(waiting)}).code, 6);
}

// A line the driver does not know holds every send: the queue says so
// first, with and without a running workstation.
TEST_F(QueueControl, AnUnusableLineIsNamedFirst) {
  server_.reset();
  bench_.ws.reset();
  support::WriteFile(bench_.C("CAS/CAS.INI"), "line = modm /dev/ttyACM0\n");
  const Said said = RunHere("queue", {});
  ASSERT_EQ(said.code, 0) << said.err;
  EXPECT_EQ(said.out.rfind("Line: line = modm /dev/ttyACM0 is not a line this driver knows", 0), 0u) << said.out;
}

// With no workstation the queries only look: what a stop cut off is the
// driver's to take up at its next boot, and a cancel changes only the event
// it cancels.
TEST_F(QueueControl, WithoutAWorkstationAQueryWritesNothing) {
  InstallWithPages();
  const std::string cut = std::to_string(HandOverNow("0201234567@Smith"));
  const std::string waiting = std::to_string(HandOverNow("0301234567@Jones"));
  bench_.Engine().Step();  // the first is on the line when the workstation stops
  server_.reset();
  bench_.ws.reset();
  const auto before = support::FolderBytes(bench_.C());

  Said said = RunHere("queue", {});
  ASSERT_EQ(said.code, 0) << said.err;
  EXPECT_TRUE(Holds(said.out, "On the line: nothing, no workstation runs\n"
                              "Cut off when the workstation stopped, taken up again at its next start:\n     " +
                                  cut + "  Smith"))
      << said.out;
  EXPECT_EQ(support::FolderBytes(bench_.C()), before);
  std::ostringstream out, err;
  EXPECT_EQ(rixo::RunCommand(*rixo::FindCommand("inbox"), {"--drive", "C=" + bench_.C().string()}, out, err), 0)
      << err.str();
  EXPECT_EQ(support::FolderBytes(bench_.C()), before);

  said = RunHere("cancel", {waiting});
  ASSERT_EQ(said.code, 0) << said.err;
  auto after = support::FolderBytes(bench_.C()), others = before;
  const std::string journal = "CAS/JOURNAL.TXT", control = "CAS/QUEUE/E0000" + waiting + ".CTL";
  for (const std::string& changed : {journal, control, std::string("CAS/QUEUE/QUEUE.IDX")}) {
    EXPECT_NE(after[changed], others[changed]) << changed;
    after.erase(changed);
    others.erase(changed);
  }
  EXPECT_EQ(after, others);
  const std::vector<cas::JournalEntry> lines = cas::ReadJournal(bench_.C(journal));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(std::to_string(lines[0].handle), waiting);

  // The next start still finds the send on the line, and says so.
  rixo::HostOptions options;
  options.drives['C'] = bench_.C().string();
  rixo::Workstation again(options, bench_.keys, support::WorkstationPc::Defaults());
  ASSERT_EQ(again.Boot(), "");
  EXPECT_TRUE(Holds(again.DosScreenText(), "send " + cut + " cut off by the last shutdown, tried again"))
      << again.DosScreenText();
}

}  // namespace
}  // namespace monitor
