/*
 * Checks how a send form, a stored form and a single file become a driver submission. A task is
 * written as a control file, a 383-byte header followed by one 128-byte record per item, and the
 * file's path is passed to the driver; a single file goes as a block in memory. For a task the
 * order is first document, driver present, lengths, control file, submission, log line. The tests
 * read back the control file and the driver's recorded calls, and tell a refused task by its log
 * message.
 */
#include "queue/submission.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "queue/cas_call.h"
#include "queue/control_file.h"
#include "common/message_log.h"
#include "queue/send_record.h"
#include "tests/support/praven_pc.h"

namespace queue {
namespace {

using support::Bytes;
using support::PravenPc;

constexpr const char* kControlFile = "C:\\FAX\\DOC\\ECFFTR.REC";

// What the front-end hands a submission: the folders PravenPc makes, the
// dial settings a test sets, and a log of its own.
struct FrontEnd {
  std::string dialingMode = "T", outsideLineCode, nationalCode;
  common::MessageLog log;
  SubmitContext Context() {
    return {"C:\\FAX\\DOC\\", "C:\\FAX\\GROUP\\", dialingMode, outsideLineCode, nationalCode, log};
  }
  std::string LastLogLine() const { return log.lineCount == 0 ? std::string() : log.lines[log.lineCount - 1].Str(); }
  // The message after "DD-MM/HH:MM ".
  std::string LastLogMessage() const { return LastLogLine().substr(12); }
};

using support::RecordAt;

class SubmitTaskTest : public ::testing::Test {
 protected:
  SubmitTaskTest() {
    pc_.InstallAnsweringDriver(18);
    front_.outsideLineCode = "0,";
    front_.nationalCode = "0529";
    pc_.MakeFile("C:\\FAX\\DOC\\A.TXT");
    pc_.MakeFile("C:\\FAX\\DOC\\B.TXT");
  }
  bool SubmitTask(std::string_view list, std::string_view number, std::string_view sender, std::string_view destination,
                  std::string_view time, std::string_view date) {
    return queue::SubmitTask(front_.Context(), taskKind_, {list, number, sender, destination, time, date});
  }
  bool SubmitSendRecordFile(std::string_view name) { return queue::SubmitSendRecordFile(front_.Context(), name); }
  std::string LastLogLine() const { return front_.LastLogLine(); }
  std::string LastLogMessage() const { return front_.LastLogMessage(); }

  Bytes ControlBytes() const { return pc_.FileBytes(kControlFile); }
  ControlFileHeader Header() const { return RecordAt<ControlFileHeader>(ControlBytes(), 0); }
  FileTransferRecord FileRecord(std::size_t i) const {
    return RecordAt<FileTransferRecord>(ControlBytes(), sizeof(ControlFileHeader) + i * sizeof(FileTransferRecord));
  }

  PravenPc pc_;
  FrontEnd front_;
  std::uint8_t taskKind_ = cas::kKindSend;
};

TEST_F(SubmitTaskTest, WritesHeaderAndOneRecordPerItemThenSubmits) {
  // Two blanks between the items count as one: no empty item comes of them.
  EXPECT_TRUE(SubmitTask("A.TXT  B.TXT", "0201234567", "ME", "YOU", "14:30", "07-03-03"));

  const Bytes bytes = ControlBytes();
  ASSERT_EQ(bytes.size(), 639u);
  const ControlFileHeader h = Header();
  EXPECT_EQ(h.kind, 0);
  EXPECT_EQ(h.mode, 1);
  // DOS packs the time as hour * 2048 + minute * 32 + seconds / 2: 14 * 2048 + 30 * 32 = 29632.
  EXPECT_EQ(h.sendTime, 29632);
  // DOS packs the date as (year - 1980) * 512 + month * 32 + day. The text is day first, and 03 is
  // taken as 2003: 23 * 512 + 3 * 32 + 7 = 11879.
  EXPECT_EQ(h.sendDate, 11879);
  EXPECT_EQ(h.fileCount, 2);
  EXPECT_EQ(h.firstRecord, 383);
  EXPECT_EQ(h.dialString.Str(), "T0,0201234567");
  EXPECT_EQ(h.taskOption, 3);
  EXPECT_EQ(h.destinationName.Str(), "YOU");
  EXPECT_EQ(h.senderName.Str(), "ME");
  // Everything the driver keeps starts at zero.
  for (std::size_t at : {2u, 3u, 59u, 124u, 127u, 131u, 137u, 218u, 303u}) EXPECT_EQ(bytes[at], 0) << at;
  EXPECT_EQ(FileRecord(0).path.Str(), "C:\\FAX\\DOC\\A.TXT");
  EXPECT_EQ(FileRecord(1).path.Str(), "C:\\FAX\\DOC\\B.TXT");

  // Function 0 asks whether a driver is there, function 1 submits the task.
  ASSERT_EQ(pc_.CallFunctions(), (std::vector<std::uint8_t>{0x00, 0x01}));
  EXPECT_EQ(pc_.machine.Memory().ReadZ(pc_.Calls()[1].DS, pc_.Calls()[1].DX), kControlFile);
  EXPECT_EQ(LastCasResult(), 18);
  EXPECT_EQ(LastLogLine(), "03-04/09:07 CasSubMitTask code: 18 C:\\FAX\\DOC\\A.TXT B.TXT");
}

TEST_F(SubmitTaskTest, NationalCodeComesOffAndDialPrefixGoesOn) {
  struct Case {
    const char* national;
    const char* number;
    const char* dialled;
  };
  // The code comes off the start of a number; a number without it stays whole, and an empty code
  // takes nothing off. "T" and "0," go in front.
  for (const Case c : {Case{"0529", "0529123456", "T0,123456"}, Case{"0529", "0201234567", "T0,0201234567"},
                       Case{"", "0529123456", "T0,0529123456"}}) {
    front_.nationalCode = c.national;
    SubmitTask("A.TXT", c.number, "", "", "", "");
    EXPECT_EQ(Header().dialString.Str(), c.dialled) << c.number;
  }
}

TEST_F(SubmitTaskTest, ItemsNamingDocDirAreTakenAsTheyStand) {
  pc_.MakeFile("C:\\OTHER\\C.TXT");
  // One item naming the document folder is enough: no item gets the folder put in front, not even
  // the plain A.TXT.
  SubmitTask("A.TXT C:\\FAX\\DOC\\B.TXT C:\\OTHER\\C.TXT", "1", "", "", "", "");
  EXPECT_EQ(FileRecord(0).path.Str(), "A.TXT");
  EXPECT_EQ(FileRecord(1).path.Str(), "C:\\FAX\\DOC\\B.TXT");
  EXPECT_EQ(FileRecord(2).path.Str(), "C:\\OTHER\\C.TXT");
}

TEST_F(SubmitTaskTest, AShorterPathLeavesNothingOfAnEarlierOne) {
  pc_.MakeFile("C:\\FAX\\DOC\\LONGNAME.TXT");
  SubmitTask("LONGNAME.TXT", "1", "", "", "", "");
  SubmitTask("B.TXT", "1", "", "", "", "");
  const FileTransferRecord r = FileRecord(0);
  const std::string path = "C:\\FAX\\DOC\\B.TXT";
  EXPECT_EQ(r.path.Str(), path);
  // Looks at the field beyond the text, where the tail of the longer name would show.
  for (std::size_t i = path.size(); i < sizeof r.path; ++i) ASSERT_EQ(r.path.chars[i], 0) << i;
}

TEST_F(SubmitTaskTest, AListEndingInABlankGetsAnEmptyLastItem) {
  // The blank at the end starts another item, whose empty name leaves just the folder as its path.
  SubmitTask("A.TXT ", "1", "", "", "", "");
  EXPECT_EQ(Header().fileCount, 2);
  EXPECT_EQ(ControlBytes().size(), 383u + 2 * 128);
  EXPECT_EQ(FileRecord(1).path.Str(), "C:\\FAX\\DOC\\");
}

TEST_F(SubmitTaskTest, MissingFirstDocumentIsLoggedAndNothingIsSubmitted) {
  EXPECT_FALSE(SubmitTask("GONE.TXT A.TXT", "1", "", "", "", ""));
  EXPECT_FALSE(pc_.HostExists(kControlFile));
  // The first document is looked for before the driver is asked.
  EXPECT_TRUE(pc_.Calls().empty()) << "not even the installed test";
  EXPECT_EQ(LastLogMessage(), "Error send file C:\\FAX\\DOC\\GONE.TXT not found!!!");
}

TEST_F(SubmitTaskTest, NoDriverIsLoggedAsTheMissingFile) {
  pc_.InstallRecordingDriver([](pc::RegisterRecord& regs) { regs.AX = 0; });
  EXPECT_FALSE(SubmitTask("A.TXT", "1", "", "", "", ""));
  EXPECT_EQ(pc_.CallFunctions(), (std::vector<std::uint8_t>{0x00}));
  EXPECT_FALSE(pc_.HostExists(kControlFile));
  // The same words as for a missing document, so the log alone does not tell the two apart.
  EXPECT_EQ(LastLogMessage(), "Error send file C:\\FAX\\DOC\\A.TXT not found!!!");
  EXPECT_EQ(LastCasResult(), 0);
}

TEST_F(SubmitTaskTest, AScanNeedsNoDocumentAndKeepsItsSettingsText) {
  taskKind_ = cas::kKindScan;
  SubmitTask("C:\\FAX\\QUEUE", "\\C=M\\B=M\\T=T\\D=S", "ME", "SCAN1.PCX", "", "");
  const ControlFileHeader h = Header();
  EXPECT_EQ(h.kind, 3);
  // The text stands without the dial prefix a send would get.
  EXPECT_EQ(h.dialString.Str(), "\\C=M\\B=M\\T=T\\D=S");
  // An empty date gives 1 * 32 + 1, which is 1 January 1980 in DOS form.
  EXPECT_EQ(h.sendDate, 33);
  EXPECT_EQ(FileRecord(0).fileType, 3);
  EXPECT_EQ(LastLogMessage(), "CasSubMitTask code: 18 C:\\FAX\\DOC\\C:\\FAX\\QUEUE");
}

TEST_F(SubmitTaskTest, TextsLongerThanTheirFieldsAreCutBeforeTheZero) {
  const std::string name(40, 'N');
  SubmitTask("A.TXT", std::string(43, '9'), name, name, "", "");
  const Bytes bytes = ControlBytes();
  // "T0," and 43 digits are 46 characters, which fill the field up to its zero at byte 46.
  EXPECT_EQ(Header().dialString.Str(), "T0," + std::string(43, '9'));
  EXPECT_EQ(bytes[12 + 46], 0);
  // Names are cut to 31 characters and the task still goes out; a number or path would be refused
  // instead.
  EXPECT_EQ(Header().destinationName.Str(), std::string(31, 'N'));
  EXPECT_EQ(bytes[239 + 31], 0);
  EXPECT_EQ(bytes[271 + 31], 0);
}

TEST_F(SubmitTaskTest, ANumberOrPathTooLongForItsFieldIsRefusedNotCut) {
  // With "T0," 44 digits make 47 characters, one more than the field takes.
  EXPECT_FALSE(SubmitTask("A.TXT", std::string(44, '9'), "ME", "YOU", "", ""));
  EXPECT_EQ(LastLogMessage().rfind("Error fax number too long!!! T0,999", 0), 0u) << LastLogMessage();
  const std::string longName = "C:\\FAX\\DOC\\" + std::string(70, 'X');
  // The first item is there, so the presence test passes and the 81-character second one is what
  // is refused.
  EXPECT_FALSE(SubmitTask("A.TXT " + longName, "1", "ME", "YOU", "", ""));
  EXPECT_EQ(LastLogMessage().rfind("Error file name too long!!! C:\\FAX\\DOC\\XXX", 0), 0u) << LastLogMessage();
  // Both submissions asked for the driver; neither went on to submit.
  EXPECT_EQ(pc_.CallFunctions(), (std::vector<std::uint8_t>{0x00, 0x00}));
  EXPECT_FALSE(std::filesystem::exists(pc_.HostPath(kControlFile)));
}

TEST_F(SubmitTaskTest, AControlFileThatCannotBeWrittenIsNotSubmitted) {
  std::filesystem::create_directory(pc_.HostPath(kControlFile));  // a name DOS cannot create a file under
  EXPECT_FALSE(SubmitTask("A.TXT", "1", "", "", "", ""));
  EXPECT_EQ(pc_.CallFunctions(), (std::vector<std::uint8_t>{0x00}));
  EXPECT_EQ(LastLogMessage().rfind("Error write file C:\\FAX\\DOC\\ECFFTR.REC code: ", 0), 0u) << LastLogMessage();
  EXPECT_EQ(LastLogMessage().substr(LastLogMessage().size() - 3), "!!!");
}

TEST_F(SubmitTaskTest, RefusalCodeIsLoggedAsASignedNumber) {
  pc_.InstallAnsweringDriver(-641);
  // True means handed to the driver, not accepted: a caller has to look at LastCasResult() for a
  // refusal.
  EXPECT_TRUE(SubmitTask("A.TXT", "1", "", "", "", "")) << "a refused task was still submitted";
  EXPECT_EQ(LastLogMessage(), "CasSubMitTask code: -641 C:\\FAX\\DOC\\A.TXT");
}

class SubmitSingleFileTest : public ::testing::Test {
 protected:
  SubmitSingleFileTest() { pc_.InstallRecordingDriver(nullptr); }
  void SubmitSingleFile(std::string_view path, std::string_view number, std::string_view destination,
                        std::string_view time, std::string_view date) {
    // Just the log goes in, no context, so the dial settings and national code cannot touch the
    // number.
    queue::SubmitSingleFile(front_.log, path, number, destination, time, date);
  }
  std::string LastLogMessage() const { return front_.LastLogMessage(); }
  PravenPc pc_;
  FrontEnd front_;
};

TEST_F(SubmitSingleFileTest, BlockCarriesTimeDateNamePathAndTheNumberUnchanged) {
  pc_.MakeFile("C:\\FAX\\DOC\\A.TXT");
  SingleFileBlock seen = ZeroRecord<SingleFileBlock>();
  pc_.InstallRecordingDriver([&](pc::RegisterRecord& regs) {
    // Function 15h submits the block. Other calls are answered with AL FFh, or the installed test
    // would fail and nothing be sent.
    if (regs.AL() == 0x15) {
      pc::Machine::Current().Memory().Read(regs.DS, regs.DX, std::span(pc::BytesOf(seen), sizeof seen));
      regs.AX = 7;
    } else {
      regs.AX = 0x00FF;
    }
  });
  front_.nationalCode = "0529";
  SubmitSingleFile("C:\\FAX\\DOC\\A.TXT", "\\", "YOU", "14:30", "07-03-94");

  auto expected = ZeroRecord<SingleFileBlock>();
  expected.sendTime = 29632;
  // (1994 - 1980) * 512 + 3 * 32 + 7 = 7271.
  expected.sendDate = 7271;
  expected.destinationName.Assign("YOU");
  expected.path.Assign("C:\\FAX\\DOC\\A.TXT");
  expected.dialString.Assign("\\");
  EXPECT_EQ(std::memcmp(pc::BytesOf(seen), pc::BytesOf(expected), sizeof seen), 0);
  EXPECT_EQ(LastLogMessage(), "CasSubMitSingleFile code: 7 C:\\FAX\\DOC\\A.TXT");
}

TEST_F(SubmitSingleFileTest, MissingFileOrDriverReturnsSilently) {
  pc_.InstallAnsweringDriver(7);
  SubmitSingleFile("C:\\FAX\\DOC\\GONE.TXT", "\\", "", "", "");
  pc_.MakeFile("C:\\FAX\\DOC\\A.TXT");
  pc_.InstallRecordingDriver([](pc::RegisterRecord& regs) { regs.AX = 0; });
  SubmitSingleFile("C:\\FAX\\DOC\\A.TXT", "\\", "", "", "");
  // Unlike a task, a single file leaves no log line in these two cases.
  EXPECT_EQ(front_.log.lineCount, 0);
  // The one call is the installed test of the second submission; the missing file ends the first
  // before that.
  EXPECT_EQ(pc_.CallFunctions(), (std::vector<std::uint8_t>{0x00}));
}

TEST_F(SubmitSingleFileTest, APathTooLongForTheBlockIsRefusedNotCut) {
  // The presence test looks at the first 79 characters only, which here
  // name a folder that is there.
  std::string folder = "C:\\FAX\\DOC";
  // Seven folders of 9 characters, backslash included, add 63 to the first 10, and the last folder
  // adds 6: 79 in all.
  for (char c = 'D'; c <= 'J'; ++c) folder += "\\" + std::string(8, c);
  folder += "\\KKKKK";
  ASSERT_EQ(folder.size(), 79u);
  pc_.MakeFile(folder + "\\A.TXT");
  pc_.InstallAnsweringDriver(7);
  const std::string path = folder + "\\A.TXT";
  SubmitSingleFile(path, "\\", "", "", "");
  // The presence and driver tests were passed; the 85-character path is refused after them.
  EXPECT_EQ(pc_.CallFunctions(), (std::vector<std::uint8_t>{0x00}));
  EXPECT_EQ(LastLogMessage().rfind("Error file name too long!!! C:\\FAX\\DOC\\DDD", 0), 0u) << LastLogMessage();
}

class SubmitSendRecordFileTest : public SubmitTaskTest {
 protected:
  Bytes GroupFile(std::size_t size) const {
    SendRecord record{};
    record.sendTime = std::string_view("14:30");
    record.faxNumber = std::string_view("0529123456");
    record.senderName = std::string_view("ME");
    record.destinationName = std::string_view("GROUP");
    record.fileList = std::string_view("A.TXT B.TXT");
    Bytes bytes = support::RecordBytes(record);
    // Cuts the record or fills it up with zeros, so a test can make a file of the wrong length.
    bytes.resize(size, 0);
    return bytes;
  }
};

TEST_F(SubmitSendRecordFileTest, StoredFormIsSubmittedAsASend) {
  pc_.MakeFile("C:\\FAX\\GROUP\\TEAM.FAX", GroupFile(385));
  EXPECT_TRUE(SubmitSendRecordFile("TEAM.FAX"));
  const ControlFileHeader h = Header();
  EXPECT_EQ(h.kind, cas::kKindSend);
  EXPECT_EQ(FileRecord(0).fileType, cas::kKindSend);
  // 0529 comes off here too, since a stored form goes out with the same dial settings as a typed
  // one.
  EXPECT_EQ(h.dialString.Str(), "T0,123456");
  EXPECT_EQ(h.destinationName.Str(), "GROUP");
  EXPECT_EQ(h.sendTime, 29632);
  EXPECT_EQ(h.fileCount, 2);
}

TEST_F(SubmitSendRecordFileTest, NameHoldingGroupDirInAnyCaseIsKept) {
  pc_.MakeFile("C:\\FAX\\GROUP\\TEAM.FAX", GroupFile(385));
  // The folder is recognised in small letters and not put in front a second time.
  SubmitSendRecordFile("c:\\fax\\group\\team.fax");
  EXPECT_EQ(Header().fileCount, 2);
}

TEST_F(SubmitSendRecordFileTest, WrongSizeOrMissingFileDoesNothing) {
  // One byte short of and one byte beyond the 385 of a stored form that is accepted.
  for (std::size_t size : {384u, 386u}) {
    pc_.MakeFile("C:\\FAX\\GROUP\\TEAM.FAX", GroupFile(size));
    EXPECT_FALSE(SubmitSendRecordFile("TEAM.FAX")) << size;
  }
  EXPECT_FALSE(SubmitSendRecordFile("NONE.FAX"));
  EXPECT_FALSE(pc_.HostExists(kControlFile));
  EXPECT_TRUE(pc_.Calls().empty());
  EXPECT_EQ(front_.log.lineCount, 0);
}

}  // namespace
}  // namespace queue
