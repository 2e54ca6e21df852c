// Send tasks from submission to the log queue, as the status area shows
// them on the way.
#include <chrono>
#include <thread>

#include "platform/cas/pages/pcx.h"
#include "tests/support/cas_test.h"
#include "tests/support/timed_driver.h"

namespace cas_test {

namespace fs = std::filesystem;

using support::PackDate;
using support::PackTime;
using support::PutWord;
using support::PutText;
using support::Word;
using support::TaskFile;
using support::StatusReply;
using support::CasTest;

namespace {

// Boots the driver with stations of fixed outcome, so that a test picks how its call ends by the
// number it dials. The settings are written before Boot(), so the driver comes up with them.
class SendTest : public CasTest {
 protected:
  void SetUp() override {
    // A send with no dial text of its own reaches the answering station: the first test expects
    // HEAD OFFICE FAX from it. The numbers ending in 0100 to 0103 each stand for one way to fail.
    HostFile("CAS/CAS.INI",
              "station = 0201234567 answers HEAD OFFICE FAX\n"
              "station = 5550100 busy\n"
              "station = 5550101 no-answer\n"
              "station = 5550102 bad-number\n"
              "station = 5550103 fails-at-page 2\n"
              "dial-retries = 1\n"
              "tries = 1\n");
    Boot();
  }
};

// Follows one task through the status codes 1 (waiting), 2, 3 (pages going out) and 0 (done). The
// 130 lines fill pages of 60, 60 and 10, and the short file adds a fourth page.
TEST_F(SendTest, ATaskRunsPageByPageAndEndsInTheLog) {
  WriteText("LETTER.TXT", 130);  // 60 lines a page: three pages
  WriteText("SHORT.TXT", 5);
  const std::int16_t handle = SendNow({"C:\\DOC\\LETTER.TXT", "C:\\DOC\\SHORT.TXT"});
  ASSERT_GT(handle, 0);
  EXPECT_EQ(List(0), std::vector<std::uint16_t>{static_cast<std::uint16_t>(handle)});

  StatusReply s = Status();  // not started yet: the waiting task is the current one
  EXPECT_EQ(s.code, 0);
  EXPECT_EQ(s.handle, handle);
  EXPECT_EQ(s.Status(), 1);
  EXPECT_EQ(s.Destination(), "HEAD OFFICE");

  ASSERT_TRUE(engine_->Step());
  s = Status();
  EXPECT_EQ(s.Status(), 2);

  std::vector<int> pages;
  StatusReply sending;
  // Step() returns false once nothing is left to do, which ends the loop. Statuses other than 3
  // are passed over, so only the sending phase is recorded.
  while (engine_->Step()) {
    const StatusReply now = Status();
    if (now.Status() != 3) continue;
    EXPECT_EQ(now.RemoteIdent(), "HEAD OFFICE FAX");
    EXPECT_EQ(now.TotalPages(), 4);
    // Many steps may fall on one page, so a count is noted only when it differs from the last. The
    // list then shows that no page was skipped or counted back.
    if (pages.empty() || pages.back() != now.PagesDone()) pages.push_back(now.PagesDone());
    sending = now;
  }
  EXPECT_EQ(pages, (std::vector<int>{0, 1, 2, 3, 4}));
  // The last status seen while sending belongs to the second file, so its bytes and path are those
  // of SHORT.TXT and not the sum of both files.
  EXPECT_EQ(sending.FileBytes(), static_cast<std::int32_t>(ReadHost("DOC/SHORT.TXT").size()));
  EXPECT_EQ(sending.FilePath(), "C:\\DOC\\SHORT.TXT");
  // Seconds and minutes are added up, since a call of exactly one minute could show 0 seconds.
  EXPECT_GT(sending.ConnectSeconds() + 60 * sending.ConnectMinutes(), 0);

  engine_->RunUntilIdle();
  EXPECT_TRUE(List(0).empty());
  EXPECT_EQ(List(2, 0, 0), std::vector<std::uint16_t>{static_cast<std::uint16_t>(handle)});
  s = Status();  // the finished event stays current for a while
  EXPECT_EQ(s.handle, handle);
  EXPECT_EQ(s.Status(), 0);
  EXPECT_EQ(s.PagesDone(), 4);
  // The fixture's settings do not name linger-seconds, so the 30 tested here is the driver's
  // default.
  machine.Clock().Advance(std::chrono::seconds(29));
  EXPECT_EQ(Status().handle, handle);
  machine.Clock().Advance(std::chrono::seconds(1));  // linger-seconds is 30: no longer less than that
  EXPECT_EQ(Status().code, -516);
}

TEST_F(SendTest, ARelativeNameWhoseFullPathOverrunsTheRecordIsRefused) {
  // From C:\DOC\<deep> the full path of NOTE.TXT takes more than the
  // record's 79 characters, while a NOTE.TXT in the root would be sent
  // in its place if the name were kept as given.
  const std::string deep = "DOC\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG\\HHHHHHHH";
  std::string hostDeep = deep;
  // HostFile takes paths with forward slashes. Each pass replaces one backslash, and the loop ends
  // when find() meets none.
  for (std::size_t at; (at = hostDeep.find("\\")) != std::string::npos;) hostDeep.replace(at, 1, "/");
  HostFile(hostDeep + "/NOTE.TXT", "deep\r\n");
  HostFile("NOTE.TXT", "root\r\n");
  // Entry 2 is drive C, counting from A as 0, and the directory is kept without drive or leading
  // backslash. The full path is 3 + 75 + 9 = 87 characters.
  program->currentDirectory[2] = deep;
  EXPECT_EQ(SendNow({"NOTE.TXT"}), -771);

  // The same relative name from a short directory makes 24 characters and is accepted. The path in
  // the status proves that the file beside the program's directory was sent, not the one in the
  // root.
  program->currentDirectory[2] = "DOC\\AAAAAAAA";
  HostFile("DOC/AAAAAAAA/NOTE.TXT", "near\r\n");
  const std::int16_t handle = SendNow({"NOTE.TXT"});
  ASSERT_GT(handle, 0);
  engine_->RunUntilIdle();
  EXPECT_EQ(StatusIn(2, handle), 0);
  EXPECT_EQ(Status().FilePath(), "C:\\DOC\\AAAAAAAA\\NOTE.TXT");
}

TEST_F(SendTest, BytesOfEachFileAreKeptInItsOwnRecord) {
  WriteText("A.TXT", 70);
  WriteText("B.TXT", 3);
  const std::int16_t handle = SendNow({"C:\\DOC\\A.TXT", "C:\\DOC\\B.TXT"});
  ASSERT_GT(handle, 0);
  engine_->RunUntilIdle();
  // The log keeps the driver's copy of the control file with its counts.
  std::vector<std::uint8_t> copy = ReadHost("CAS/QUEUE/E" + std::string(5 - std::to_string(handle).size(), '0') +
                                            std::to_string(handle) + ".CTL");
  // A header of 383 bytes is followed by one record of 128 bytes for each file, 639 bytes for
  // these two.
  ASSERT_EQ(copy.size(), 383u + 2 * 128);
  EXPECT_EQ(Word(copy, 2), 0);
  // A.TXT has 70 lines and takes two pages, B.TXT takes one, and both page words must hold the sum
  // of 3.
  EXPECT_EQ(Word(copy, 127), 3);
  EXPECT_EQ(Word(copy, 131), 3);
  // Reads the four bytes at offset 3 of a file's record, lowest byte first: from 386 for the first
  // file and from 514 for the second.
  auto bytesAt = [&](std::size_t record) {
    const std::size_t at = 383 + 128 * record + 3;
    return copy[at] | (copy[at + 1] << 8) | (copy[at + 2] << 16) | (copy[at + 3] << 24);
  };
  EXPECT_EQ(bytesAt(0), static_cast<int>(ReadHost("DOC/A.TXT").size()));
  EXPECT_EQ(bytesAt(1), static_cast<int>(ReadHost("DOC/B.TXT").size()));
}

// Relies on the test machine's clock starting at 09:07 on the task's date: 89 minutes later it is
// 10:36 and the task must still wait, one minute more makes it due.
TEST_F(SendTest, ASendLaterTaskWaitsForItsTime) {
  WriteText("LATER.TXT", 2);
  TaskFile task;
  task.paths = {"C:\\DOC\\LATER.TXT"};
  task.date = PackDate(2026, 4, 3);
  task.time = PackTime(10, 37);
  const std::int16_t handle = Submit(task);
  ASSERT_GT(handle, 0);

  // A result of 0 means that the engine found nothing to do, so the waiting task was not touched.
  EXPECT_EQ(engine_->RunUntilIdle(), 0);
  machine.Clock().Advance(std::chrono::minutes(89));
  EXPECT_EQ(engine_->RunUntilIdle(), 0);
  EXPECT_EQ(Status().Status(), 1);
  machine.Clock().Advance(std::chrono::minutes(1));
  EXPECT_GT(engine_->RunUntilIdle(), 0);
  EXPECT_EQ(StatusIn(2, handle), 0);
}

TEST_F(SendTest, APastDateOrTheEmptyDateSendsAtOnce) {
  WriteText("NOW.TXT", 1);
  // The clock is not moved between submission and run, so a date wrongly taken as still to come
  // would leave the task waiting and fail the check of the log.
  for (std::uint16_t date : {std::uint16_t{33}, PackDate(2003, 3, 7), std::uint16_t{0}}) {
    SCOPED_TRACE(date);
    TaskFile task;
    task.paths = {"C:\\DOC\\NOW.TXT"};
    task.date = date;
    const std::int16_t handle = Submit(task);
    ASSERT_GT(handle, 0);
    engine_->RunUntilIdle();
    EXPECT_EQ(StatusIn(2, handle), 0);
  }
}

// Each code must appear both in the log and in the current status.
TEST_F(SendTest, NumbersTheLineCannotReachEndWithTheirCodes) {
  WriteText("DOC.TXT", 130);
  struct Case {
    std::string dial;
    std::int16_t code;
    int pagesDone;
  };
  // The first three calls never get to a page. The last station fails at page 2, so one of the
  // three pages counts as done.
  for (const Case& c : {Case{"T0,5550100", -645, 0}, Case{"T0,5550101", -1123, 0}, Case{"T0,5550102", -641, 0},
                        Case{"T0,5550103", -1040, 1}}) {
    SCOPED_TRACE(c.dial);
    const std::int16_t handle = SendNow({"C:\\DOC\\DOC.TXT"}, c.dial);
    ASSERT_GT(handle, 0);
    engine_->RunUntilIdle();
    EXPECT_EQ(StatusIn(2, handle), c.code);
    const StatusReply s = Status();
    EXPECT_EQ(s.handle, handle);
    EXPECT_EQ(s.Status(), c.code);
    EXPECT_EQ(s.PagesDone(), c.pagesDone);
  }
}

TEST_F(SendTest, AbortEndsTheEventOnTheLineAsAborted) {
  // 600 lines make ten pages, so the task is still on the line when two are done.
  WriteText("LONG.TXT", 600);
  const std::int16_t handle = SendNow({"C:\\DOC\\LONG.TXT"});
  ASSERT_GT(handle, 0);
  while (Status().PagesDone() < 2) ASSERT_TRUE(engine_->Step());
  // The log must show 5 straight after the call, before the engine takes another step.
  EXPECT_EQ(Result(Call(0x02)), 0);
  EXPECT_EQ(StatusIn(2, handle), 5);
  // The line hangs up at its next step and the event stays as it ended.
  engine_->RunUntilIdle();
  const StatusReply s = Status();
  EXPECT_EQ(s.Status(), 5);
  EXPECT_EQ(s.PagesDone(), 2);
  EXPECT_EQ(Result(Call(0x02)), -514);  // nothing is on the line any more
}

TEST_F(SendTest, ADocumentThatWentAwayWhileWaitingEndsTheTask) {
  WriteText("GONE.TXT", 1);
  const std::int16_t handle = SendNow({"C:\\DOC\\GONE.TXT"});
  ASSERT_GT(handle, 0);
  // The file goes only after the task was accepted, so the -770 comes from the run and not from
  // the submission, which gives the same code for a file that is not there.
  fs::remove(Host("DOC/GONE.TXT"));
  engine_->RunUntilIdle();
  EXPECT_EQ(StatusIn(2, handle), -770);
}

TEST_F(SendTest, PcxDocumentsAreOnePageAndABadOneIsRefusedOnTheLine) {
  const std::vector<std::uint8_t> picture = cas::EncodePcx(cas::ReceivedPage(1), 98);
  HostFile("DOC/LOGO.PCX", picture);
  WriteText("NOTE.TXT", 61);
  // The picture counts as one page and the 61 lines as two, 60 and 1, which gives the total of 3.
  const std::int16_t good = SendNow({"C:\\DOC\\LOGO.PCX", "C:\\DOC\\NOTE.TXT"});
  ASSERT_GT(good, 0);
  std::int32_t pictureBytes = 0;
  // With one page done the status must still show the picture's bytes. Later matches overwrite
  // earlier ones, so the last status before the second page counts.
  while (engine_->Step())
    if (const StatusReply s = Status(); s.Status() == 3 && s.PagesDone() == 1) pictureBytes = s.FileBytes();
  EXPECT_EQ(pictureBytes, static_cast<std::int32_t>(picture.size()));
  EXPECT_EQ(Status().TotalPages(), 3);

  // A PCX file begins with the byte 0Ah, which these do not. Submission still gives a handle: the
  // content is refused only when the task runs.
  HostFile("DOC/BAD.PCX", std::string(200, 'x'));
  const std::int16_t bad = SendNow({"C:\\DOC\\BAD.PCX"});
  ASSERT_GT(bad, 0);
  engine_->RunUntilIdle();
  EXPECT_EQ(StatusIn(2, bad), -642);
}

TEST_F(SendTest, SingleFileBlockSubmitsOneDocument) {
  WriteText("COPY.TXT", 61);
  // Bytes not filled in below stay zero.
  std::vector<std::uint8_t> block(255, 0);
  PutWord(block, 2, 0);
  PutWord(block, 4, 33);
  PutText(block, 6, "ARCHIVE");
  PutText(block, 38, "C:\\DOC\\COPY.TXT");
  PutText(block, 118, "\\");  // copy on the fax device: no number
  machine.Memory().Write(Transfer(), 0x1000, block);
  pc::RegisterRecord regs;
  regs.DS = Transfer();
  regs.DX = 0x1000;
  const std::int16_t handle = Result(Call(0x15, regs));
  ASSERT_GT(handle, 0);
  engine_->RunUntilIdle();
  const StatusReply s = Status();
  EXPECT_EQ(s.handle, handle);
  EXPECT_EQ(s.Status(), 0);
  EXPECT_EQ(s.PagesDone(), 2);
  EXPECT_EQ(s.Destination(), "ARCHIVE");
  // With no number dialled there is no remote station, and the driver's own identification is
  // shown instead.
  EXPECT_EQ(s.RemoteIdent(), driver->Settings().faxIdentification);

  // PutText changes only the test's copy of the block, so it is written to the machine's memory
  // again before the second call. This time the call itself returns the error.
  PutText(block, 38, "C:\\DOC\\NONE.TXT");
  machine.Memory().Write(Transfer(), 0x1000, block);
  EXPECT_EQ(Result(Call(0x15, regs)), -770);
}

// Here the engine runs by itself, so the test can only poll: at most 500 times 10 ms, about five
// seconds. The status starts at 1 to enter the loop, and an error code keeps it polling until the
// check fails.
TEST(TimedEngineTest, SendsOnItsOwnThread) {
  support::TimedDriver driver("time-scale = 10000\n");
  ASSERT_GT(driver.Send("C:\\QUICK.TXT"), 0);
  std::int16_t status = 1;
  for (int i = 0; i < 500 && status != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    status = driver.CurrentStatus();
  }
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace cas_test
