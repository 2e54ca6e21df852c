// Group files through the send dialog: F2, F9 and the transmit type, read
// back byte for byte and through the driver's queue.
#include "frontend/group_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "frontend/send_dialog.h"
#include "tests/support/dialog_pc.h"

namespace frontend {
namespace {

using support::DialogPc;

// Where the name "clients" typed in the dialog ends up: in upper case, with .FAX added, in the
// group directory.
constexpr const char* kClients = "C:\\FAX\\GROUP\\CLIENTS.FAX";

// Drives the send dialog with key scripts. The machine and its settings live in pc_ for the whole
// test, so a second Run starts with the form, transmit type and group file name the first one
// left.
class GroupFileTest : public ::testing::Test {
 protected:
  GroupFileTest() {
    pc_.InstallCasDriver();
    pc_.MakeFile("C:\\FAX\\DOC\\LETTER.TXT");
  }
  void Run(std::string_view script) { pc_.Run([this] { RunSendDialog(pc_.Data()); }, script); }
  // A reference to the dialog's own record: set it before Run to prepare the form, read it
  // afterwards to see what was loaded.
  queue::SendRecord& Form() { return pc_.Data().send; }
  // The record starts zeroed, so the fields not set here have known bytes when files are compared.
  // Its file list names the document the fixture creates.
  static queue::SendRecord Stored(const char* number, const char* destination) {
    queue::SendRecord record{};
    record.faxNumber = std::string_view(number);
    record.destinationName = std::string_view(destination);
    record.senderName = std::string_view("X");
    record.fileList = std::string_view("LETTER.TXT");
    return record;
  }
  void StoreClients() { pc_.MakeFile(kClients, support::RecordBytes(Stored("0201234567", "CLIENTS"))); }

  DialogPc pc_;
};

TEST_F(GroupFileTest, F2StoresTheFormAndAsksBeforeOverwriting) {
  Form().faxNumber = std::string_view("111");
  Run("F2 \"clients\" Enter Esc y");
  const auto first = pc_.FileBytes(kClients);
  EXPECT_EQ(first, support::RecordBytes(Form()));
  // The file is the bare record with nothing around it, so its length must stay equal to the
  // record's size.
  EXPECT_EQ(first.size(), 385u);
  EXPECT_EQ(pc_.Data().GroupFileName.View(), "CLIENTS.FAX");

  Form().faxNumber = std::string_view("222");
  // The form now holds 222 while the file holds 111, so the "n" must leave the old bytes and the
  // "y" in the next run must replace them.
  Run("F2 \"clients\" Enter n Esc y");
  EXPECT_EQ(pc_.FileBytes(kClients), first);
  EXPECT_TRUE(pc_.Showed("File CLIENTS.FAX already exists, Overwrite?"));
  Run("F2 \"clients\" Enter y Esc y");
  EXPECT_EQ(pc_.FileBytes(kClients), support::RecordBytes(Form()));
}

TEST_F(GroupFileTest, F2WithTypeGroupAlwaysAsksAboutTheCurrentFile) {
  pc_.Data().config.transmitType = 1;
  pc_.Data().GroupFileName = std::string_view("NEW.FAX");
  // No name is typed here: with the group type set, F2 goes straight to the current group file.
  // The question comes although NEW.FAX does not exist yet, and "n" must not create it.
  Run("F2 n Esc y");
  EXPECT_FALSE(pc_.HostExists("C:\\FAX\\GROUP\\NEW.FAX"));
  EXPECT_TRUE(pc_.Showed("File NEW.FAX already exists, Overwrite?"));
  Run("F2 y Esc y");
  EXPECT_EQ(pc_.FileBytes("C:\\FAX\\GROUP\\NEW.FAX"), support::RecordBytes(Form()));
}

TEST_F(GroupFileTest, F2WithTypeGroupButNoGroupFileAsksForAName) {
  pc_.Data().config.transmitType = 1;  // as the settings file may hold it at start-up
  // The type says group but the name is empty, so F2 has to ask for one instead of using the
  // directory alone as a path.
  Run("F2 \"team\" Enter Esc y");
  EXPECT_FALSE(pc_.Showed("already exists"));
  EXPECT_EQ(pc_.FileBytes("C:\\FAX\\GROUP\\TEAM.FAX"), support::RecordBytes(Form()));
  EXPECT_EQ(pc_.Data().GroupFileName.View(), "TEAM.FAX");
}

TEST_F(GroupFileTest, F2WithoutANameSavesNothing) {
  // The first Esc leaves the name field, the second leaves the dialog and "y" confirms.
  Run("F2 Esc Esc y");
  EXPECT_TRUE(std::filesystem::is_empty(pc_.HostPath("C:\\FAX\\GROUP\\")));
  EXPECT_EQ(pc_.Data().GroupFileName.View(), "");
}

TEST_F(GroupFileTest, AGroupFileThatCannotBeMadeIsReported) {
  // With the directory gone the file cannot be created; the form must survive the failure.
  std::filesystem::remove_all(pc_.HostPath("C:\\FAX\\GROUP\\"));
  Form().faxNumber = std::string_view("111");
  Run("F2 \"x\" Enter y Esc y");
  EXPECT_TRUE(pc_.Showed("Can't create GROUPFILE: X.FAX!!!"));
  EXPECT_EQ(Form().faxNumber.View(), "111");
}

TEST_F(GroupFileTest, ChosenGroupFileFillsTheFormAndIsSentAsOneTask) {
  StoreClients();
  const auto stored = pc_.FileBytes(kClients);
  // The list starts on its "<CREATE>" entry, so one Down reaches CLIENTS.
  Run("F9 Down Enter "          // CLIENTS from the chooser
      "Down Down Down Down Down Down Enter "   // SEND FAX
      "Esc y");
  EXPECT_EQ(pc_.Data().config.transmitType, 1);
  EXPECT_EQ(pc_.Data().GroupFileName.View(), "CLIENTS.FAX");
  EXPECT_EQ(Form().faxNumber.View(), "0201234567");
  EXPECT_EQ(pc_.FileBytes(kClients), stored);
  const auto log = pc_.LogMessages();
  ASSERT_GE(log.size(), 3u);
  // Counted from the end, so lines logged earlier do not matter. The last of the three is the
  // driver's answer to the submitted task.
  EXPECT_EQ(log[log.size() - 3], "Begin send groupfile CLIENTS.FAX");
  EXPECT_EQ(log[log.size() - 2], "CasSubMitTask code: 1 C:\\FAX\\DOC\\LETTER.TXT");
  EXPECT_EQ(log[log.size() - 1], "0001");
  const auto events = pc_.DriverEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].header.destinationName.Str(), "CLIENTS");
  EXPECT_EQ(events[0].header.senderName.Str(), "X");
  const std::string menu = pc_.LastScreenWith("Send Menu");
  EXPECT_NE(menu.find("Filename of group    : CLIENTS.FAX"), std::string::npos);
}

TEST_F(GroupFileTest, AReadOnlyGroupFileIsPreviewedLoadedAndSent) {
  StoreClients();
  // Without write permission, a preview, load or send that opened the file for writing would fail
  // here.
  std::filesystem::permissions(pc_.HostPath(kClients), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  const auto stored = pc_.FileBytes(kClients);
  Run("F9 Down Space Enter Down Down Down Down Down Down Enter Esc y");
  EXPECT_NE(pc_.LastScreenWith("SendFax record").find("Destin. Name : CLIENTS"), std::string::npos);
  EXPECT_EQ(Form().faxNumber.View(), "0201234567");
  EXPECT_EQ(pc_.FileBytes(kClients), stored);
  const auto events = pc_.DriverEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].header.destinationName.Str(), "CLIENTS");
}

TEST_F(GroupFileTest, GroupFileOfAnotherSizeIsLoadedButNeverSent) {
  auto bytes = support::RecordBytes(Stored("0201234567", "CLIENTS"));
  // 15 zero bytes beyond the record's 385. Loading still fills the form from the front of the
  // file, but sending submits nothing to the driver.
  bytes.resize(400, 0);
  pc_.MakeFile(kClients, bytes);
  Run("F9 Down Enter Down Down Down Down Down Down Enter Esc y");
  EXPECT_EQ(Form().faxNumber.View(), "0201234567");
  EXPECT_TRUE(pc_.DriverEvents().empty());
  // The answer line follows all the same: the driver's last answer.
  const auto log = pc_.LogMessages();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "Begin send groupfile CLIENTS.FAX");
  // This stands where a sent group has its "0001", so the begin line in the log does not prove
  // that a task was queued.
  EXPECT_EQ(log.back(), "No error");
}

TEST_F(GroupFileTest, CreateEntryMakesAGroupFileOfTheCurrentForm) {
  Form().faxNumber = std::string_view("333");
  // Enter on the first entry asks for a name, writes the form as it stands and makes the new file
  // the current group.
  Run("F9 Enter \"newgrp\" Enter Esc y");
  EXPECT_EQ(pc_.Data().GroupFileName.View(), "NEWGRP.FAX");
  EXPECT_EQ(pc_.Data().config.transmitType, 1);
  EXPECT_EQ(pc_.FileBytes("C:\\FAX\\GROUP\\NEWGRP.FAX"), support::RecordBytes(Form()));
}

TEST_F(GroupFileTest, EscapeInTheChooserKeepsOrDropsTheGroup) {
  // Space on the transmit type chooses a group; nothing chosen: single again.
  Run("Down Space Esc Esc y");
  EXPECT_EQ(pc_.Data().config.transmitType, 0);
  EXPECT_EQ(pc_.Data().GroupFileName.View(), "");

  StoreClients();
  Run("F9 Down Enter Esc y");
  // Overwrites the number loaded by the run before; otherwise the last check would pass even if
  // Esc loaded nothing.
  Form().faxNumber = std::string_view("555");
  Run("F9 Esc Esc y");  // the group file chosen before is loaded again
  EXPECT_EQ(pc_.Data().config.transmitType, 1);
  EXPECT_EQ(Form().faxNumber.View(), "0201234567");
}

TEST_F(GroupFileTest, SpacePreviewsTheHighlightedGroupFile) {
  StoreClients();
  // Space previews CLIENTS, then Up and Space act on "<CREATE>"; one Esc closes the list and the
  // next leaves the dialog.
  Run("F9 Down Space Up Space Esc Esc y");
  const std::string preview = pc_.LastScreenWith("SendFax record");
  for (const char* shown : {"Groupfile    : CLIENTS.FAX", "Sender Name  : X", "Destin. Name : CLIENTS",
                            "Send to FaxNr: 0201234567", "File to send : LETTER.TXT"}) {
    EXPECT_NE(preview.find(shown), std::string::npos) << shown;
  }
  // Space on "<CREATE>" closed it again before the list ended.
  EXPECT_EQ(pc_.LastScreenWith("<CREATE>").find("SendFax record"), std::string::npos);
}

}  // namespace
}  // namespace frontend
