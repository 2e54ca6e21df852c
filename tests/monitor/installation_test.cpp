/*
 * Installs TIVORA in a headless workstation and checks what it leaves behind: a resident program,
 * its named entries, a status window and the settings it read from DORIN.INI. A test first sets
 * the fax driver's answers or writes the settings file, because installation looks at both, and
 * then runs the program. Afterwards it looks from outside, at screen text, exit code and entries,
 * or through DataOf directly into the resident program's data. Polls happen only when a test asks
 * for one, so the state before the first poll can be checked too.
 */
#include "monitor/installation.h"

#include <gtest/gtest.h>

#include "monitor/monitor_data.h"
#include "platform/rtl/rtl.h"
#include "tests/support/tivora_pc.h"

namespace monitor {
namespace {

using support::CasChoice;
using support::TivoraPc;

// The reference points into the resident program's own data, so it must not outlive the bench.
// With no TIVORA resident there is nothing to refer to, and the throw fails the test.
const MonitorData& DataOf(TivoraPc& bench) {
  for (const auto& program : bench.ws->Machine().Programs())
    if (program->name == "TIVORA") return program->State<MonitorData>();
  throw std::logic_error("TIVORA is not resident");
}

TEST(Installation, StaysResidentWithWindowEntriesAndPoll) {
  TivoraPc bench;
  const pc::RunResult result = bench.Install();
  EXPECT_TRUE(result.resident);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(bench.ws->DosScreenText().find("Tivora installed!"), std::string::npos);
  EXPECT_TRUE(bench.EntryPresent("TIVORA"));
  EXPECT_TRUE(bench.EntryPresent("INITFAX"));

  // The window shows before the first poll, and stays through polls.
  bench.ws->Environment().Windows().EnterWindowScreen();
  bench.ws->Environment().Present();
  EXPECT_EQ(bench.StatusLine(1), std::string(60, ' '));
  EXPECT_EQ(bench.cas.statusCalls, 0);
  // A nonzero result tells the poll there is no current event, hence the waiting text; with 0 it
  // would go by the status area instead.
  bench.cas.statusResult = 1;
  bench.Poll();
  EXPECT_EQ(bench.cas.statusCalls, 1);
  EXPECT_EQ(bench.StatusLine(1).substr(0, 20), "Waiting for event...");
}

TEST(Installation, RefusesWithoutDriverUnlessOneParameter) {
  struct Case {
    const char* parameters;
    bool resident;
  };
  // Without a driver the count of parameters decides, not their text: none or two are refused,
  // exactly one gets through. Both outcomes exit with 0, so only residency, the entry and the
  // message tell them apart.
  const Case cases[] = {{"", false}, {"A B", false}, {"/NOEMS", true}, {"anything", true}};
  for (const Case& c : cases) {
    TivoraPc bench;
    bench.cas.installed = false;
    const pc::RunResult result = bench.Install(c.parameters);
    EXPECT_EQ(result.resident, c.resident) << c.parameters;
    EXPECT_EQ(result.exitCode, 0) << c.parameters;
    EXPECT_EQ(bench.EntryPresent("TIVORA"), c.resident) << c.parameters;
    const bool refused = bench.ws->DosScreenText().find("No CAS-Compativle Fax-driver installed!") != std::string::npos;
    EXPECT_EQ(refused, !c.resident) << c.parameters;
  }
}

TEST(Installation, SecondCopyRefusesWithBellAndLeavesFirstAlone) {
  TivoraPc bench;
  ASSERT_TRUE(bench.Install().resident);
  env::EntryProc first;
  bench.ws->Environment().Services().GetEntry("TIVORA", first);
  // Taken after the first installation, so only a bell rung by the second run can raise the count.
  const int bells = bench.keys.BellCount();

  const pc::RunResult second = bench.Install();
  EXPECT_FALSE(second.resident);
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_NE(bench.ws->DosScreenText().find("Tivora driver allready installed!"), std::string::npos);
  EXPECT_GT(bench.keys.BellCount(), bells);
  EXPECT_EQ(bench.ws->Machine().Programs().size(), 1u);

  // The resident copy still polls into its window.
  bench.ws->Environment().Windows().EnterWindowScreen();
  bench.cas.statusResult = 0;
  bench.cas.status.header.status = 2;
  bench.Poll();
  EXPECT_EQ(bench.StatusLine(1).substr(0, 10), "Dialing...");
}

TEST(Installation, LeavesHeapForTheErrorBoxWhileResident) {
  TivoraPc bench;
  ASSERT_TRUE(bench.Install().resident);
  pc::ProgramContext* tivora = nullptr;
  for (const auto& p : bench.ws->Machine().Programs())
    if (p->name == "TIVORA") tivora = p.get();
  ASSERT_NE(tivora, nullptr);
  // The largest error box: an 815-byte record and 255 cells of 2 bytes.
  EXPECT_GE(tivora->heap.MaxAvail(), 815u + 510u);
  // Staying resident must also shrink the heap: the program keeps less than the machine's full
  // budget, yet enough for the 1325 bytes asked for above.
  EXPECT_LT(tivora->heap.Budget(), bench.ws->Machine().HeapBudget());
}

TEST(Settings, MissingShortAndLongFiles) {
  MonitorSettings full{};
  full.senderName.Assign("ACME SALES");
  full.pageDirectory.Assign("C:\\PAGES\\");
  full.pageLength = 66;
  full.dialPrefix.Assign("T0,");
  // The settings file is the raw image of the record, so a cut at a byte offset is a cut at a
  // field. Texts are a length byte followed by characters: cutting at 768 + 1 + 4 keeps the length
  // byte 10 but only "ACME", and the loaded text must then have length 4.
  const std::string bytes(reinterpret_cast<const char*>(&full), sizeof full);

  struct Case {
    const char* what;
    bool write;
    std::string contents;
    std::string sender, dialPrefix;
    std::uint8_t pageLength;
  };
  const Case cases[] = {
      {"missing", false, "", "", "", 0},
      {"empty", true, "", "", "", 0},
      {"cut before the page length", true, bytes.substr(0, 1536), "ACME SALES", "", 0},
      // A text the file cuts off keeps the characters it holds, no zeros.
      {"cut inside the sender name", true, bytes.substr(0, 768 + 1 + 4), "ACME", "", 0},
      {"cut inside the dial prefix", true, bytes.substr(0, 1794 + 1 + 2), "ACME SALES", "T0", 66},
      {"cut after a length byte", true, bytes.substr(0, 1794 + 1), "ACME SALES", "", 66},
      {"whole", true, bytes, "ACME SALES", "T0,", 66},
      {"longer", true, bytes + std::string(100, 'x'), "ACME SALES", "T0,", 66},
  };
  for (const Case& c : cases) {
    TivoraPc bench;
    // Whatever the file says at offset 0, the name is "Requestor".
    std::string contents = c.contents;
    // Six bytes replace six, a length byte and five letters, so the offsets of the later fields
    // hold. The size check leaves the missing and empty cases without content.
    if (contents.size() > 10) contents.replace(0, 6, "\x05JONES");
    if (c.write) support::WriteFile(bench.Fax("DORIN.INI"), contents);
    ASSERT_TRUE(bench.Install().resident) << c.what;
    const MonitorSettings& s = DataOf(bench).settings;
    EXPECT_EQ(s.destinationName.Str(), "Requestor") << c.what;
    EXPECT_EQ(s.senderName.Str(), c.sender) << c.what;
    EXPECT_EQ(s.dialPrefix.Str(), c.dialPrefix) << c.what;
    EXPECT_EQ(s.pageLength, c.pageLength) << c.what;
  }
}

TEST(Settings, InitFaxReloadsAndClearsWhenTheFileIsGone) {
  TivoraPc bench;
  MonitorSettings settings{};
  settings.senderName.Assign("FIRST");
  bench.WriteSettings(settings);
  ASSERT_TRUE(bench.Install().resident);
  EXPECT_EQ(DataOf(bench).settings.senderName.Str(), "FIRST");

  settings.senderName.Assign("SECOND");
  bench.WriteSettings(settings);
  ASSERT_TRUE(bench.CallEntry("INITFAX"));
  EXPECT_EQ(DataOf(bench).settings.senderName.Str(), "SECOND");

  std::filesystem::remove(bench.Fax("DORIN.INI"));
  // With the file gone the reload still has to run, and must not keep the values of the previous
  // load.
  ASSERT_TRUE(bench.CallEntry("INITFAX"));
  const MonitorSettings& now = DataOf(bench).settings;
  EXPECT_EQ(now.destinationName.Str(), "Requestor");
  MonitorSettings expected{};
  expected.destinationName.Assign("Requestor");
  // Comparing the whole record also covers the bytes behind each text's length: characters of
  // "SECOND" left behind a zero length would fail here, though Str() would not show them.
  EXPECT_EQ(std::memcmp(&now, &expected, sizeof now), 0);
}

TEST(Settings, ReadOnlySettingsFileIsRead) {
  TivoraPc bench;
  MonitorSettings settings{};
  settings.senderName.Assign("LOCKED");
  bench.WriteSettings(settings);
  // This replaces the whole mode and leaves the owner only the right to read, so an open that also
  // asks for writing would fail for an ordinary user.
  std::filesystem::permissions(bench.Fax("DORIN.INI"), std::filesystem::perms::owner_read);
  ASSERT_TRUE(bench.Install().resident);
  EXPECT_EQ(DataOf(bench).settings.senderName.Str(), "LOCKED");
}

}  // namespace
}  // namespace monitor
