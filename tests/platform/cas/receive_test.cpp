// Received events: faxes ringing in, scanned pages, and moving their files
// out of the queue with function 14h.
#include "platform/cas/pages/pcx.h"
#include "tests/support/cas_test.h"

namespace cas_test {

namespace fs = std::filesystem;

using support::TaskFile;
using support::StatusReply;
using support::CasTest;

namespace {

// Checks received events through a simulated line and the driver's own calls. SimulateIncoming or
// a scan task only offers work; the engine has to be stepped or run until idle before queue 1
// holds a finished event. FindFirst then gives the handle, and Move takes that event's files by
// number, counting from 1. Set-up boots without writing any document, so a test that needs one in
// DOC writes it first.
class ReceiveTest : public CasTest {
 protected:
  void SetUp() override {
    Boot();
  }
  // Searches queue 1 for status 0 from the newest end, so the handle is that of the fax just
  // received even when earlier ones are still queued.
  std::uint16_t Receive(int pages) {
    driver->SimulateIncoming({"CALLER ID", "", pages, {}});
    engine_->RunUntilIdle();
    const auto [code, handle] = FindFirst(0, 1, 1);
    EXPECT_EQ(code, 0);
    return handle;
  }
};

TEST_F(ReceiveTest, AnIncomingFaxIsReceivedPageByPage) {
  driver->SimulateIncoming({"CALLER ID", "", 2, {}});
  ASSERT_TRUE(engine_->Step());
  std::vector<int> seen;
  while (engine_->Step()) {
    const StatusReply s = Status();
    // Several steps can report the same page count, so a value is noted only when it differs from
    // the last. Two pages give 0, 1, 2, the 0 coming from status 4 before the first page is done.
    if (s.Status() == 4 && (seen.empty() || seen.back() != s.PagesDone())) seen.push_back(s.PagesDone());
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
  const auto [code, handle] = FindFirst(0, 0, 1);
  ASSERT_EQ(code, 0);
  const StatusReply s = Status();
  EXPECT_EQ(s.handle, handle);
  EXPECT_EQ(s.RemoteIdent(), "CALLER ID");
  EXPECT_EQ(s.TotalPages(), 2);
  EXPECT_TRUE(List(0).empty());  // the task queue has nothing of it
}

TEST_F(ReceiveTest, MoveTakesTheFileOutOfTheQueue) {
  const std::uint16_t handle = Receive(2);
  // The queue names a page R, the handle padded to five digits, then a two-digit file number: page
  // 1 of handle 1 is R0000101.PCX.
  const fs::path queued = Host("CAS/QUEUE/R" + std::string(5 - std::to_string(handle).size(), '0') +
                               std::to_string(handle) + "01.PCX");
  ASSERT_TRUE(fs::exists(queued));
  const std::uintmax_t size = fs::file_size(queued);

  EXPECT_EQ(Move(handle, 1, "C:\\DOC\\IN.PCX"), 0);
  EXPECT_FALSE(fs::exists(queued));
  ASSERT_TRUE(fs::exists(Host("DOC/IN.PCX")));
  EXPECT_EQ(fs::file_size(Host("DOC/IN.PCX")), size);
  EXPECT_EQ(Move(handle, 1, "C:\\DOC\\AGAIN.PCX"), -770);  // it is not the queue's any more
  // A relative name is taken from the caller's current directory.
  program->currentDirectory[2] = "DOC";
  // File numbers do not shift when a page leaves: page 2 is still number 2 after page 1 has gone.
  EXPECT_EQ(Move(handle, 2, "PAGE2.PCX"), 0);
  EXPECT_TRUE(fs::exists(Host("DOC/PAGE2.PCX")));
}

TEST_F(ReceiveTest, MoveIntoADirectoryKeepsTheFileName) {
  const std::uint16_t handle = Receive(1);
  EXPECT_EQ(Move(handle, 1, "C:\\DOC\\"), 0);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(Host("DOC"))) names.push_back(entry.path().filename().string());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].substr(0, 1), "R");
  EXPECT_EQ(names[0].substr(names[0].size() - 4), ".PCX");
}

TEST_F(ReceiveTest, MovesThatCannotBeDoneLoseNothing) {
  const std::uint16_t handle = Receive(2);
  HostFile("DOC/TAKEN.PCX", std::string("mine"));
  struct Case {
    std::uint16_t handle, file;
    std::string target;
    std::int16_t code;
  };
  // Each row has one thing wrong, so its code can have only one cause. With two pages received,
  // file numbers 0 and 3 lie just outside the valid range of 1 to 2.
  const std::vector<Case> cases = {
      {handle, 1, "D:\\IN.PCX", -771},             // a drive that is not mapped
      {handle, 1, "C:\\NOWHERE\\IN.PCX", -771},    // a folder that is not there
      {handle, 1, "C:\\..\\..\\..\\tmp\\X", -771},  // ".." stops at the drive's root
      {handle, 1, "", -771},
      {handle, 1, "C:\\DOC\\*.PCX", -771},
      {handle, 1, "C:\\DOC\\TAKEN.PCX", -524},
      {handle, 0, "C:\\DOC\\IN.PCX", -522},
      {handle, 3, "C:\\DOC\\IN.PCX", -522},
      {static_cast<std::uint16_t>(handle + 100), 1, "C:\\DOC\\IN.PCX", -514},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(Move(c.handle, c.file, c.target), c.code);
  }
  const std::vector<std::uint8_t> mine = ReadHost("DOC/TAKEN.PCX");
  EXPECT_EQ(std::string(mine.begin(), mine.end()), "mine");
  EXPECT_EQ(Move(handle, 1, "C:\\DOC\\IN.PCX"), 0);  // still there to move
}

TEST_F(ReceiveTest, APageNobodyMovedIsNeverWrittenOver) {
  // As a queue that let an event go and then gave its handle again finds it.
  const std::string next = "CAS/QUEUE/R00001" "01.PCX";
  HostFile(next, std::string("an older page"));
  const std::uint16_t handle = Receive(1);
  // The file planted above carries handle 1 in its name, so the test means something only if the
  // reception really gets that handle.
  ASSERT_EQ(handle, 1);
  const std::vector<std::uint8_t> old = ReadHost(next);
  EXPECT_EQ(std::string(old.begin(), old.end()), "an older page");
  EXPECT_EQ(Move(handle, 1, "C:\\DOC\\NEW.PCX"), 0);
  // The planted text would not decode as PCX, so this shows that Move delivered the received page
  // and not the older file under the expected name.
  EXPECT_TRUE(cas::DecodePcx(ReadHost("DOC/NEW.PCX")).has_value());
}

TEST_F(ReceiveTest, OnlyReceivedEventsHaveFilesToMove) {
  WriteText("OUT.TXT", 1);
  const std::int16_t task = SendNow({"C:\\DOC\\OUT.TXT"});
  ASSERT_GT(task, 0);
  // The engine has not run, so the task still waits in queue 0. Its handle exists, yet Move
  // answers -514, as for an unknown one.
  EXPECT_EQ(Move(static_cast<std::uint16_t>(task), 1, "C:\\DOC\\X.TXT"), -514);
  EXPECT_TRUE(fs::exists(Host("DOC/OUT.TXT")));
}

TEST_F(ReceiveTest, AScanDeliversANewReceivedEventWithAPcxPage) {
  const std::uint16_t earlier = Receive(1);
  TaskFile scan = TaskFile::Scan("\\C=N\\B=D\\T=H\\D=F");
  scan.date = 33;
  scan.destination = "PAGE.PCX";
  scan.paths = {"C:\\DOC\\C:\\CAS\\QUEUE"};  // what the front-end puts there: not looked at
  const std::int16_t task = Submit(scan);
  ASSERT_GT(task, 0);
  engine_->RunUntilIdle();

  const auto [code, page] = FindFirst(0, 1, 1);
  ASSERT_EQ(code, 0);
  // The page is an event of its own, made when the scan task runs, so its handle is above the
  // task's. The task itself ends in the log with status 0.
  EXPECT_GT(page, earlier);
  EXPECT_GT(page, task);
  EXPECT_EQ(StatusIn(2, static_cast<std::uint16_t>(task)), 0);
  EXPECT_EQ(Move(page, 1, "C:\\DOC\\PAGE.PCX"), 0);
  const std::vector<std::uint8_t> bytes = ReadHost("DOC/PAGE.PCX");
  const std::optional<cas::Bitmap> image = cas::DecodePcx(bytes);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->Width(), 1728);
  EXPECT_EQ(image->Height(), cas::kFineRows);
}

TEST_F(ReceiveTest, AScanWithNormalDensityGivesTheShorterPage) {
  ASSERT_GT(Submit(TaskFile::Scan()), 0);
  engine_->RunUntilIdle();
  const auto [code, page] = FindFirst(0, 1, 1);
  ASSERT_EQ(code, 0);
  ASSERT_EQ(Move(page, 1, "C:\\DOC\\N.PCX"), 0);
  const std::optional<cas::Bitmap> image = cas::DecodePcx(ReadHost("DOC/N.PCX"));
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->Height(), cas::kNormalRows);
}

TEST_F(ReceiveTest, AFaxRingingWhileASendRunsWaitsForTheLine) {
  WriteText("OUT.TXT", 1);
  const std::int16_t task = SendNow({"C:\\DOC\\OUT.TXT"});
  // One step only: the send must have begun but not finished when the fax rings, or the two would
  // never compete for the line.
  ASSERT_TRUE(engine_->Step());  // the send is on the line
  driver->SimulateIncoming({"LATE CALLER", "", 1, {}});
  engine_->RunUntilIdle();
  EXPECT_EQ(StatusIn(2, static_cast<std::uint16_t>(task)), 0);
  EXPECT_EQ(List(1, 0, 0).size(), 1u);
}

}  // namespace
}  // namespace cas_test
