/*
 * Checks how the 264-byte PRAVEN.INI record is read, created with defaults, and updated from the
 * fax driver. The LoadOrCreateConfig tests plant a file or leave it out, then compare the file and
 * the memory copy. The fixture tests of MergeDriverInfo answer the driver calls through registers,
 * which fixes what the driver reports, and look at the merged fields or at whether a file
 * appeared. The last test runs the CAS driver instead, with its names taken from CAS.INI.
 */
#include "frontend/config_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/dialog_pc.h"
#include "tests/support/praven_pc.h"

namespace frontend {
namespace {

using support::Bytes;
using support::PravenPc;

constexpr const char* kIni = "C:\\FAX\\PRAVEN.INI";

// A new PRAVEN.INI for C:\FAX\: zeros, "T" at 35, the queue directory at 68.
Bytes DefaultFileBytes() {
  Bytes bytes(264, 0);
  // Texts are stored as a length byte followed by the characters: 1 and 'T' here, and 13 at offset
  // 68 with the path in bytes 69 to 81.
  bytes[35] = 1;
  bytes[36] = 'T';
  const std::string queue = "C:\\FAX\\QUEUE\\";
  bytes[68] = static_cast<std::uint8_t>(queue.size());
  std::memcpy(bytes.data() + 69, queue.data(), queue.size());
  return bytes;
}

Bytes Pattern(std::size_t size) {
  Bytes bytes(size);
  // Unlike the defaults nearly everywhere, yet no byte exceeds 6, so a length byte in the record
  // never claims more than six characters.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i % 7);
  return bytes;
}

Bytes ConfigBytes(const PravenPc& pc) {
  const ConfigRecord& config = pc.Data().config;
  return support::RecordBytes(config);
}

TEST(LoadOrCreateConfig, AFileOfAnyOtherLengthIsReplacedByTheDefaults) {
  for (const ConfigPresenceTest test : {ConfigPresenceTest::kFileExists, ConfigPresenceTest::kFileFound}) {
    // Empty, one byte short and one byte long: the length must match exactly, and a longer file is
    // not cut down to its first 264 bytes.
    for (const std::size_t size : {0u, 263u, 265u}) {
      PravenPc pc;
      pc.MakeFile(kIni, Pattern(size));
      LoadOrCreateConfig(pc.Data().config, "C:\\FAX\\", test);
      EXPECT_EQ(pc.FileBytes(kIni), DefaultFileBytes()) << size;
      EXPECT_EQ(ConfigBytes(pc), DefaultFileBytes()) << size;
    }
  }
}

TEST(LoadOrCreateConfig, AMissingFileIsCreated) {
  PravenPc pc;
  LoadOrCreateConfig(pc.Data().config, "C:\\FAX\\", ConfigPresenceTest::kFileFound);
  EXPECT_EQ(pc.FileBytes(kIni), DefaultFileBytes());
}

TEST(LoadOrCreateConfig, ARecordOfTheRightLengthIsReadAsItStands) {
  for (const ConfigPresenceTest test : {ConfigPresenceTest::kFileExists, ConfigPresenceTest::kFileFound}) {
    PravenPc pc;
    // The pattern holds no sensible settings, which shows that the length alone decides and the
    // contents are not checked.
    pc.MakeFile(kIni, Pattern(264));
    LoadOrCreateConfig(pc.Data().config, "C:\\FAX\\", test);
    EXPECT_EQ(ConfigBytes(pc), Pattern(264));
    EXPECT_EQ(pc.FileBytes(kIni), Pattern(264));
  }
}

TEST(LoadOrCreateConfig, AFolderThatIsNotThereGivesTheDefaultsInMemory) {
  PravenPc pc;
  // The file cannot be created without its folder. The defaults must still reach memory, built on
  // the given directory, and the folder must not be made along the way.
  LoadOrCreateConfig(pc.Data().config, "C:\\RIXO\\FAX\\", ConfigPresenceTest::kFileExists);
  EXPECT_EQ(pc.Data().config.queueDirectory, std::string_view("C:\\RIXO\\FAX\\QUEUE\\"));
  EXPECT_EQ(pc.Data().config.dialingMode, std::string_view("T"));
  EXPECT_FALSE(pc.HostExists("C:\\RIXO"));
}

class MergeDriverInfoTest : public ::testing::Test {
 protected:
  // Sets the record in memory and makes no file, so a PRAVEN.INI found later was written by
  // MergeDriverInfo.
  MergeDriverInfoTest() {
    ConfigRecord& config = pc_.Data().config;
    config = DefaultConfig("C:\\FAX\\");
    config.senderName = std::string_view("KEPT SENDER");
  }
  // A driver whose information block holds these bytes.
  void DriverWithBlock(const Bytes& block) {
    // The block is captured by value because the handler runs after this method has returned.
    pc_.InstallRecordingDriver([block](pc::RegisterRecord& regs) {
      if (regs.AL() == 0x00) {
        // FFh in AL answers the installed test with yes; without it no information block is asked
        // for.
        regs.AX = 0x00FF;
      } else if (regs.AL() == 0x0E) {
        // The caller passes its buffer in DS:DX, and AX = 0 reports success.
        pc::Machine::Current().Memory().Write(regs.DS, regs.DX, block);
        regs.AX = 0;
      }
    });
  }
  PravenPc pc_;
};

TEST_F(MergeDriverInfoTest, TakesTheTrimmedUpperTextsAndWritesTheFile) {
  Bytes block(256, 0);
  // Copies no ending zero; the zeros already in the block end the text.
  const auto put = [&](std::size_t at, std::string_view text) { std::memcpy(block.data() + at, text.data(), text.size()); };
  put(2, "  c:\\cas\\queue\\");
  put(128, " my fax ");
  // Fills the block to its last byte, 149 + 107 = 256, with no zero to end the text. The name
  // takes 106 characters, so the last byte is not part of it.
  std::memset(block.data() + 149, 'd', 107);
  DriverWithBlock(block);

  MergeDriverInfo(pc_.Data());
  const ConfigRecord& config = pc_.Data().config;
  EXPECT_EQ(config.queueDirectory, std::string_view("C:\\CAS\\QUEUE\\"));
  EXPECT_EQ(config.senderName, std::string_view("KEPT SENDER")) << "an all-zero text leaves the field";
  EXPECT_EQ(config.faxIdentification, std::string_view("MY FAX"));
  EXPECT_EQ(config.faxDeviceName, std::string_view(std::string(106, 'D')));
  EXPECT_EQ(pc_.FileBytes(kIni), ConfigBytes(pc_));
}

TEST_F(MergeDriverInfoTest, ADriverThatFillsNothingChangesNothing) {
  pc_.InstallRecordingDriver([](pc::RegisterRecord& regs) {
    // The driver is present but refuses the request: -513 is FDFFh in AX, a negative answer, and
    // the buffer stays unfilled.
    regs.AX = regs.AL() == 0x00 ? 0x00FF : static_cast<std::uint16_t>(-513);
  });
  const Bytes before = ConfigBytes(pc_);
  MergeDriverInfo(pc_.Data());
  EXPECT_EQ(ConfigBytes(pc_), before);
}

TEST_F(MergeDriverInfoTest, WithoutADriverNothingIsAskedOrWritten) {
  pc_.InstallRecordingDriver([](pc::RegisterRecord& regs) { regs.AX = 0; });
  MergeDriverInfo(pc_.Data());
  // The installed test is the one call made; its answer of 0 ends the matter before the block is
  // requested.
  EXPECT_EQ(pc_.CallFunctions(), (std::vector<std::uint8_t>{0x00}));
  EXPECT_FALSE(pc_.HostExists(kIni));
}

// Our driver names no sender and no identification unless CAS.INI sets
// them, so what the user typed in "Fax Configuration" stays.
TEST(DriverInfoTest, OnlyANameSetInCasIniReplacesTheTypedOne) {
  struct Case {
    const char* casIni;
    const char* sender;
    const char* ident;
  };
  // Without CAS.INI both typed texts stay. With it "Boss" arrives in capitals, and the number,
  // which has no letters, is unchanged.
  for (const Case& c : {Case{nullptr, "TYPED NAME", "TYPED ID"},
                        Case{"sender-name = Boss\r\nfax-id = +49 201 1\r\n", "BOSS", "+49 201 1"}}) {
    support::DialogPc pc;
    if (c.casIni) pc.MakeFile("C:\\CAS\\CAS.INI", Bytes(c.casIni, c.casIni + std::strlen(c.casIni)));
    // Comes after CAS.INI is in place, so the settings are there whenever the driver reads them.
    pc.InstallCasDriver();
    ConfigRecord& config = pc.Data().config;
    config.senderName = std::string_view("TYPED NAME");
    config.faxIdentification = std::string_view("TYPED ID");
    MergeDriverInfo(pc.Data());
    EXPECT_EQ(config.senderName, std::string_view(c.sender));
    EXPECT_EQ(config.faxIdentification, std::string_view(c.ident));
  }
}

}  // namespace
}  // namespace frontend
