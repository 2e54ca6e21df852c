/*
 * Starts PRAVEN on a fresh simulated workstation and checks how it comes up, where it puts its
 * work files and how it ends. Each test fixes the command line and machine settings first, since
 * the workstation takes them when it is constructed. Where the menu is reached, keys are queued
 * before RunPrograms, which then plays them through. The checks read the exit code, the screen and
 * the files left on the host folders behind the drives.
 */
#include <gtest/gtest.h>

#include "tests/support/workstation_pc.h"

namespace scenario {
namespace {

using support::TempFolder;
using support::WorkstationPc;

rixo::HostOptions RunOnly(const std::string& run) {
  rixo::HostOptions options;
  options.runs = {run};
  return options;
}

TEST(PravenStart, QuitFromTheMenuEndsWithCodeZeroAndMakesTheWorkDirectories) {
  WorkstationPc s(RunOnly("PRAVEN"));
  ASSERT_EQ(s.bootError, "");
  // The bar starts on the first of five items, so four Downs reach Quit; y answers the question
  // that follows.
  s.keys.PushScript("Down Down Down Down Enter y");
  EXPECT_EQ(s.ws->RunPrograms(), 0);
  EXPECT_TRUE(std::filesystem::is_directory(s.C("RIXO/FAX/DOC")));
  EXPECT_TRUE(std::filesystem::is_directory(s.C("RIXO/FAX/GROUP")));
  // file_size throws when the file is missing, so this checks existence as well as length.
  EXPECT_EQ(std::filesystem::file_size(s.C("RIXO/FAX/PRAVEN.INI")), 264u);
}

TEST(PravenStart, MenuShowsItsItemsAndEscAnsweredNoStaysOnTheSameItem) {
  WorkstationPc s(RunOnly("PRAVEN"));
  s.keys.PushScript("Down Down Esc n");
  // The script ends with the menu still open, so the run stops by exception and the screen keeps
  // its last state.
  EXPECT_THROW(s.ws->RunPrograms(), screen::KeysExhausted);
  const std::string screen = s.Screen();
  EXPECT_NE(screen.find("Fax Menu"), std::string::npos);
  for (const char* item : {"Edit fax", "Send fax", "Scan fax", "Configuration", "Quit"})
    EXPECT_NE(screen.find(item), std::string::npos) << item;
  // The bar is on "Scan fax" (screen row 13) again, in the active menu.
  const screen::CellScreen& shown = s.keys.Screen();
  // Rows count from 0: Scan fax is row 12 and Send fax, without the bar, row 11.
  EXPECT_EQ(shown.At(12, 30).attribute, 0x2F);
  EXPECT_EQ(shown.At(11, 30).attribute, 0x70);
  // 0xC9 is the double-line top left corner in code page 437, just above the first item in row 10.
  EXPECT_EQ(shown.At(9, 29).character, 0xC9);
}

TEST(PravenStart, WorkDirectoryFromTheCommandLine) {
  TempFolder d{"rixo-test"};
  rixo::HostOptions options = RunOnly("PRAVEN d:\\work");
  options.drives['D'] = d.Path().string();
  WorkstationPc s(options);
  ASSERT_EQ(s.bootError, "");
  std::filesystem::create_directories(s.C("RIXO/FAX"));
  s.keys.PushScript("Esc y");
  EXPECT_EQ(s.ws->RunPrograms(), 0);
  EXPECT_TRUE(std::filesystem::is_directory(d.Path() / "WORK" / "DOC"));
  EXPECT_TRUE(std::filesystem::is_directory(d.Path() / "WORK" / "GROUP"));
  EXPECT_EQ(std::filesystem::file_size(d.Path() / "WORK" / "PRAVEN.INI"), 264u);
  // The queue start-up read or made its configuration in the environment's FAX folder first.
  EXPECT_EQ(std::filesystem::file_size(s.C("RIXO/FAX/PRAVEN.INI")), 264u);
}

TEST(PravenStart, TooLongAWorkDirectoryIsToldOnTheScreenAndTheDefaultIsUsed) {
  WorkstationPc s(RunOnly("PRAVEN c:\\a-very-long-name\\deeper"));
  ASSERT_EQ(s.bootError, "");
  std::string told;
  // The message is gone once the menu is drawn, so the first screen showing it is kept while the
  // program runs.
  s.keys.OnPresent([&](const screen::CellScreen&) {
    const std::string text = s.keys.Text();
    if (told.empty() && text.find("Fax Menu") == std::string::npos && text.find("too long") != std::string::npos)
      told = text;
  });
  // x dismisses the message; Esc and y then leave the menu.
  s.keys.PushScript("x Esc y");
  EXPECT_EQ(s.ws->RunPrograms(), 0);
  EXPECT_NE(told.find("Work directory too long, using C:\\RIXO\\FAX\\!!!"), std::string::npos) << told;
  EXPECT_TRUE(std::filesystem::is_directory(s.C("RIXO/FAX/GROUP")));
  EXPECT_FALSE(std::filesystem::exists(s.C("A-VERY-LONG-NAME")));
}

TEST(PravenStart, WithoutTheEnvironmentItRefusesWithCodeOne) {
  rixo::HostOptions options = RunOnly("PRAVEN");
  options.noEnvironment = true;
  WorkstationPc s(options);
  EXPECT_EQ(s.ws->RunPrograms(), 1);
  EXPECT_NE(s.ws->DosScreenText().find("This program requiers RIXO operating environment..."), std::string::npos);
}

TEST(PravenStart, MissingModulesRefuseWithCodeZero) {
  struct Case {
    bool keyboard, windows;
    const char* message;
  };
  for (const Case& c : {Case{false, true, "Zenta Keyboard not loaded..."}, Case{true, false, "Zenta Windows not loaded..."}}) {
    // Fresh defaults on each pass keep one case's missing module out of the next.
    rixo::BootSettings settings = WorkstationPc::Defaults();
    settings.environment.keyboardModule = c.keyboard;
    settings.environment.windowsModule = c.windows;
    WorkstationPc s(RunOnly("PRAVEN"), settings);
    EXPECT_EQ(s.ws->RunPrograms(), 0);
    EXPECT_NE(s.ws->DosScreenText().find(c.message), std::string::npos) << s.ws->DosScreenText();
  }
}

}  // namespace
}  // namespace scenario
