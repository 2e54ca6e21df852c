// A fresh drive C:: the host makes the environment's home and the monitor's
// settings with it, so the README's hand-over works as written.
#include <gtest/gtest.h>

#include "tests/support/tivora_pc.h"

namespace monitor {
namespace {

using support::CasChoice;
using support::TivoraPc;

TEST(FirstStart, AHandOverFindsThePagesBesideTheirList) {
  TivoraPc bench(CasChoice::kReal);
  ASSERT_EQ(bench.bootError, "");
  const std::string ini = support::ReadFile(bench.Fax("DORIN.INI"));
  // The settings file is the plain memory image of the structure. The size has to match before the
  // copy below, which would otherwise read past the text or leave out part of it.
  ASSERT_EQ(ini.size(), sizeof(MonitorSettings));
  MonitorSettings settings{};
  std::memcpy(&settings, ini.data(), sizeof settings);
  EXPECT_EQ(settings.pageDirectory.Str(), "C:\\RIXO\\FAX\\");

  ASSERT_TRUE(bench.Install().resident);
  bench.WriteDocument("REPORT.FAX", 2, {"REPORT1", "REPORT2"});
  // The pages are put into the FAX folder, next to their list, because the default page directory
  // points there. The list holds bare names; the monitor adds ".PAG".
  for (const char* page : {"REPORT1.PAG", "REPORT2.PAG"}) support::WriteFile(bench.Fax(page), "Hello\r\n");
  bench.HandOver("REPORT", "0201234567@Smith");
  const std::vector<cas::Event> events = bench.ws->Driver()->Events();
  // The index accesses below need exactly one event, so this has to stop the test.
  ASSERT_EQ(events.size(), 1u) << "the hand-over was not queued";
  ASSERT_EQ(events[0].files.size(), 2u);
  EXPECT_EQ(events[0].files[0].path.Str(), "C:\\RIXO\\FAX\\REPORT1.PAG");
  EXPECT_EQ(events[0].files[1].path.Str(), "C:\\RIXO\\FAX\\REPORT2.PAG");
}

TEST(FirstStart, AnExistingHomeKeepsItsSettings) {
  TivoraPc bench(CasChoice::kReal);
  // Ends the first workstation before another one is started on the same drive folder.
  bench.ws.reset();  // the first start is over
  // Only the settings go; the home directory stays. That is the state the second start must
  // recognise as an existing home.
  std::filesystem::remove(bench.Fax("DORIN.INI"));
  rixo::HostOptions options;
  options.drives['C'] = bench.C().string();
  rixo::BootSettings boot = support::WorkstationPc::Defaults();
  rixo::Workstation again(options, bench.keys, boot);
  ASSERT_EQ(again.Boot(), "");
  // Settings are made together with the home directory or not at all, so a deleted file does not
  // come back at the next start.
  EXPECT_FALSE(std::filesystem::exists(bench.Fax("DORIN.INI")));
}

// The monitor takes whatever DORIN.INI holds; a damaged one would only show
// as every hand-over refused, so the boot names it on the DOS screen.
TEST(FirstStart, ADamagedMonitorSettingsFileIsNamedAtBoot) {
  TivoraPc bench(CasChoice::kReal);
  bench.ws.reset();
  const std::string sound = support::ReadFile(bench.Fax("DORIN.INI"));
  const auto changed = [&](std::size_t offset, char byte) {
    std::string bytes = sound;
    bytes[offset] = byte;
    return bytes;
  };
  MonitorSettings elsewhere{};
  elsewhere.pageDirectory = std::string_view("C:\\NOWHERE\\");
  const std::string nowhere(reinterpret_cast<const char*>(&elsewhere), sizeof elsewhere);
  struct Case {
    const char* what;
    std::string bytes;
    std::string says;  // empty: nothing
  };
  const Case cases[] = {
      {"as the first start wrote it", sound, ""},
      {"cut short", sound.substr(0, 1000), "DORIN.INI is damaged: 1000 bytes, not 2050"},
      {"the page-file directory's length grown", changed(1280, 40),
       "its page-file directory holds bytes that are no text; documents handed over are refused "
       "(\"Fax contains empty pages...\")"},
      {"a page-file directory that is gone", nowhere, "its page-file directory C:\\NOWHERE\\ is not a folder"},
      {"the added prefix's length grown", changed(1794, 3), "its number prefix to add holds bytes that are no text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::WriteFile(bench.Fax("DORIN.INI"), c.bytes);
    rixo::HostOptions options;
    options.drives['C'] = bench.C().string();
    rixo::Workstation again(options, bench.keys, support::WorkstationPc::Defaults());
    ASSERT_EQ(again.Boot(), "");
    std::string screen = again.DosScreenText();
    std::erase(screen, '\n');  // a long line wraps at 80 columns
    if (c.says.empty()) {
      EXPECT_EQ(screen.find("DORIN.INI"), std::string::npos) << screen;
    } else {
      EXPECT_NE(screen.find("TIVORA: C:\\RIXO\\FAX\\DORIN.INI"), std::string::npos) << screen;
      EXPECT_NE(screen.find(c.says), std::string::npos) << screen;
    }
  }
}

}  // namespace
}  // namespace monitor
