// The register contract: installation, chaining, the info block, unknown
// functions.
#include "tests/support/cas_test.h"

namespace cas_test {

namespace fs = std::filesystem;

using support::TextAt;
using support::CasTest;

namespace {

class DriverTest : public CasTest {};

TEST_F(DriverTest, AnswersInstalledAndChainsOtherMultiplexFunctions) {
  int chained = 0;
  // This handler has to be in place before the driver boots, because the driver passes on calls to
  // whatever held the vector at that moment.
  machine.InstallInterrupt(0x2F, [&](pc::RegisterRecord& regs) {
    ++chained;
    regs.BX = 0x1234;
  });
  Boot();
  EXPECT_EQ(Call(0x00).AL(), 0xFF);
  // The driver answers its own function itself, without passing it to the earlier handler.
  EXPECT_EQ(chained, 0);

  pc::RegisterRecord other;
  other.AX = 0x1600;  // someone else's multiplex function
  pc::Intr(0x2F, other);
  EXPECT_EQ(chained, 1);
  EXPECT_EQ(other.BX, 0x1234);
}

TEST_F(DriverTest, UninstallGivesTheVectorBack) {
  // Taken before the driver boots, so that the last comparison shows the very same handler is back
  // and not just a different one.
  const pc::FarPtr before = machine.Vector(0x2F);
  Boot();
  EXPECT_NE(machine.Vector(0x2F), before);
  // Destroying the driver is what uninstalls it; there is no separate call.
  driver.reset();
  EXPECT_EQ(machine.Vector(0x2F), before);
  pc::RegisterRecord regs;
  // The same installation check as function 0x00, with the register set by hand. AL must not come
  // back as 0xFF now that the driver is gone.
  regs.AX = 0xCB00;
  pc::Intr(0x2F, regs);
  EXPECT_NE(regs.AL(), 0xFF);
}

TEST_F(DriverTest, UnknownFunctionsAnswerUnknownCommand) {
  Boot();
  for (std::uint8_t function : {0x03, 0x04, 0x07, 0x0F, 0x11, 0x16, 0x80, 0xFF}) {
    SCOPED_TRACE(function);
    EXPECT_EQ(Result(Call(function)), -513);
  }
}

TEST_F(DriverTest, InfoBlockCarriesTheSettingsAtTheirOffsets) {
  HostFile("CAS/CAS.INI",
            "sender-name = Jan de Vries\n"
            "fax-id = +31 20 5550100\n"
            "device-name = Line one\n"
            "queue-directory = c:\\faxq\n");
  Boot();
  EXPECT_EQ(driver->BootMessage(), "");
  // The fill value makes a byte the driver skips stand out, since it would still read 0xEE instead
  // of text or zero.
  for (std::uint16_t i = 0; i < 256; ++i) machine.Memory().SetByte(Transfer(), i, 0xEE);
  pc::RegisterRecord regs;
  regs.DS = Transfer();
  EXPECT_EQ(Result(Call(0x0E, regs)), 0);
  std::vector<std::uint8_t> block(256);
  machine.Memory().Read(Transfer(), 0, block);
  EXPECT_EQ(block[0], 1);
  EXPECT_EQ(block[1], 2);
  // The setting was given in lower case without a final backslash; the block carries it in upper
  // case with one.
  EXPECT_EQ(TextAt(block, 2, 68), "C:\\FAXQ\\");
  EXPECT_EQ(TextAt(block, 96, 32), "Jan de Vries");
  EXPECT_EQ(TextAt(block, 128, 21), "+31 20 5550100");
  // The last three fields follow on without a gap: 96 + 32 = 128, 128 + 21 = 149, and 149 + 107 =
  // 256, the end of the block.
  EXPECT_EQ(TextAt(block, 149, 107), "Line one");
  EXPECT_EQ(block[255], 0);  // the whole block is written, no byte left over
  // Booting also creates the queue directory, seen here as a folder on the host.
  EXPECT_TRUE(fs::is_directory(Host("FAXQ")));
}

TEST_F(DriverTest, MakesACommentedSettingsFileWhenThereIsNone) {
  Boot();
  const std::vector<std::uint8_t> text = ReadHost("CAS/CAS.INI");
  const std::string s(text.begin(), text.end());
  EXPECT_NE(s.find("# "), std::string::npos);
  EXPECT_NE(s.find("sender-name = "), std::string::npos);
  EXPECT_EQ(driver->BootMessage(), "");
  // The file it made reads back without a complaint.
  Restart();
  EXPECT_EQ(driver->BootMessage(), "");
}

// Its own files are DOS names on drive C: as well: found as DOS finds them,
// whatever case the host folder gives them.
TEST_F(DriverTest, FindsItsFilesOnTheDriveWhateverTheirCaseOnTheHost) {
  HostFile("cas/Cas.Ini", "sender-name = LOWER CASE\n");
  Boot();
  EXPECT_EQ(driver->BootMessage(), "");
  EXPECT_EQ(driver->Settings().senderName, "LOWER CASE");
  // A driver that looked for the upper-case name only would have made a second folder next to the
  // existing one.
  EXPECT_FALSE(fs::exists(Host("CAS")));
  EXPECT_EQ(driver->JournalPath(), fs::canonical(Host("cas")) / "JOURNAL.TXT");
}

TEST_F(DriverTest, BadSettingsLinesAreNamedAndTheRestIsUsed) {
  HostFile("CAS/CAS.INI",
            "sender-name = GOOD NAME\n"
            "fax-id = an identification that is far too long\n"
            "colour = blue\n");
  Boot();
  const std::string& message = driver->BootMessage();
  EXPECT_NE(message.find("CAS.INI"), std::string::npos);
  EXPECT_NE(message.find("line 2"), std::string::npos);
  EXPECT_NE(message.find("line 3"), std::string::npos);
  EXPECT_EQ(message.find('\n'), std::string::npos) << "one message: " << message;
  EXPECT_EQ(driver->Settings().senderName, "GOOD NAME");
  // A refused value leaves the default in place, compared here with a freshly built settings
  // object.
  EXPECT_EQ(driver->Settings().faxIdentification, cas::DriverSettings{}.faxIdentification);
  // Bad settings do not keep the driver from installing.
  EXPECT_EQ(Call(0x00).AL(), 0xFF);
}

TEST_F(DriverTest, HostInstallationReportsADriveThatIsNotThere) {
  // No driver comes back for a missing drive, only a message that names the directory asked for.
  // The call below shows that the interrupt is not answered either.
  const cas::Installation none = cas::InstallCasDriver(machine, drives, {"E:\\CAS\\", cas::EngineChoice::kInstant});
  EXPECT_EQ(none.driver, nullptr);
  EXPECT_NE(none.message.find("E:\\CAS\\"), std::string::npos);
  EXPECT_NE(Call(0x00).AL(), 0xFF);

  // The same machine and drives are used again, so the failed attempt must leave nothing behind
  // that blocks a good one.
  cas::Installation installed = cas::InstallCasDriver(machine, drives, {"C:\\CAS\\", cas::EngineChoice::kInstant});
  ASSERT_NE(installed.driver, nullptr);
  EXPECT_EQ(installed.message, "");
  EXPECT_EQ(Call(0x00).AL(), 0xFF);
}

}  // namespace
}  // namespace cas_test
