// `rixo view` in a real terminal (tmux) drawing with Unicode symbols: the
// page's ink shows where it lies on the page, paper elsewhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cas/pages/fax_tiff.h"
#include "tests/support/host_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmux_session.h"

namespace rixo {
namespace {

using support::Shell;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The cell at a column of a line of the pane, counted in characters.
std::string CellAt(const std::string& line, std::size_t column) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < line.size();) {
    std::size_t length = 1;
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c >= 0xF0) length = 4;
    else if (c >= 0xE0) length = 3;
    else if (c >= 0xC0) length = 2;
    if (at++ == column) return line.substr(i, length);
    i += length;
  }
  return " ";  // the pane leaves out the blanks that end a line
}

class ViewEndToEnd : public ::testing::Test {
 protected:
  std::string Rixo(const std::string& args) const { return std::string(RIXO_BINARY) + " " + args; }
  support::TempFolder folder_;
};

TEST_F(ViewEndToEnd, SymbolsShowTheInkWhereItIsAndPageDownGoesOn) {
  if (!support::TmuxAvailable()) GTEST_SKIP() << "no tmux";
  // Page 1 is inked in its top left quarter, page 2 in its bottom right.
  cas::Bitmap first(cas::kFaxWidth, cas::kFineRows), second(cas::kFaxWidth, cas::kFineRows);
  first.FillRect(0, 0, cas::kFaxWidth / 2, cas::kFineRows / 2);
  second.FillRect(cas::kFaxWidth / 2, cas::kFineRows / 2, cas::kFaxWidth - 1, cas::kFineRows - 1);
  const std::filesystem::path tiff = folder_.Path() / "fax.tif";
  ASSERT_TRUE(cas::WriteFaxTiff(tiff, {first, second}));
  std::ofstream(folder_.Path() / "fax.pdf") << "%PDF-1.4 the inbox's twin of fax.tif\n";

  support::TmuxSession tmux("rixo-e2e-view");
  tmux.Start(Rixo("view --mode symbols " + (folder_.Path() / "fax.pdf").string()), 80, 30);
  const std::vector<std::string> page1 = Lines(tmux.PaneWith("page 1/2"));
  ASSERT_GE(page1.size(), 29u) << tmux.Pane();
  // 29 rows of picture: the page is about 42 columns wide.
  EXPECT_EQ(CellAt(page1[3], 5), " ");    // ink, top left
  EXPECT_EQ(CellAt(page1[24], 35), "█");  // paper, bottom right
  EXPECT_EQ(CellAt(page1[3], 35), "█");   // paper, top right
  tmux.Keys("NPage");
  const std::vector<std::string> page2 = Lines(tmux.PaneWith("page 2/2"));
  ASSERT_GE(page2.size(), 29u);
  EXPECT_EQ(CellAt(page2[3], 5), "█");
  EXPECT_EQ(CellAt(page2[24], 35), " ");
  tmux.Keys("q");
  EXPECT_NE(tmux.PaneWith("ENDED").find("ENDED 0"), std::string::npos);
}

TEST_F(ViewEndToEnd, AFileThatIsNoFaxPageGetsOneLineAndCodeTwo) {
  std::ofstream(folder_.Path() / "notes.txt") << "just text\n";
  const std::string said = Shell(Rixo("view " + (folder_.Path() / "notes.txt").string()) + " 2>&1; echo code $?");
  EXPECT_NE(said.find("is not a fax page"), std::string::npos) << said;
  EXPECT_NE(said.find("code 2"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
}

}  // namespace
}  // namespace rixo
