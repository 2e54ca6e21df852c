/*
 * Exercises loading a text file into the editor and writing it back, comparing exact bytes on one
 * side with the editor's lines on the other. Each test builds its own EditorPc, and the
 * EditorState that Open returns carries the text, the cursor and the Modified flag. WriteDoc
 * plants a file and ReadDoc fetches one by its bare name, while LoadFile and WriteLines get the
 * full DOS path to the same folder. Tests that expect an error box queue an Enter key before the
 * call, so that the box finds its answer.
 */
#include "editor/text_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "editor/edit_commands.h"
#include "editor/movement.h"
#include "tests/support/editor_pc.h"

namespace editor {
namespace {

using support::Chars;
using support::EditorPc;
using support::TextOf;
using Lines = std::vector<std::string>;

constexpr const char* kFile = "C:\\FAX\\DOC\\LETTER.TXT";

TEST(TextFile, WritesLinesWithoutTrailingSpacesAndTwoEndBytes) {
  struct Case {
    Lines text;
    std::string bytes;
  };
  // Line ends stand between lines and none follows the last one, so an empty text gives just the
  // two 26 bytes. In the fourth case "A  " shrinks to 65 and the line of blanks to nothing, which
  // leaves 65, 13, 10 and the end bytes.
  const Case cases[] = {
      {{"AB", "C"}, Chars({65, 66, 13, 10, 67, 26, 26})},
      {{"AB", "", "C"}, Chars({65, 66, 13, 10, 13, 10, 67, 26, 26})},
      {{""}, Chars({26, 26})},
      {{"A  ", "  "}, Chars({65, 13, 10, 26, 26})},
      {{"\tx\x80\xFF"}, Chars({9, 'x', 0x80, 0xFF, 26, 26})},
  };
  for (const Case& c : cases) {
    EditorPc pc;
    EditorState& ed = pc.Open(c.text);
    EXPECT_TRUE(WriteLines(kFile, FirstLine(ed.view)));
    EXPECT_EQ(pc.ReadDoc("LETTER.TXT"), c.bytes);
  }
}

TEST(TextFile, LoadsBytesAsTheyStand) {
  struct Case {
    const char* what;
    std::string bytes;
    Lines text;
  };
  // Only 10 splits lines: in the first case both 13s vanish and the 10 alone separates "A" from
  // "B". In the second, nothing behind the 26 is read, not even the further line. A 10 at the very
  // end opens one more, empty line.
  const Case cases[] = {
      {"13 is skipped anywhere", Chars({65, 13, 13, 10, 66}), {"A", "B"}},
      {"26 ends the text", Chars({65, 10, 66, 26, 67, 10, 68}), {"A", "B"}},
      {"tabs and high codes stay", Chars({9, 0x80, 0xB3, 0xFF, 10, 9}), {"\t\x80\xB3\xFF", "\t"}},
      {"an empty file", "", {""}},
      {"a last line end", Chars({65, 13, 10}), {"A", ""}},
  };
  for (const Case& c : cases) {
    EditorPc pc;
    EditorState& ed = pc.Open();
    pc.WriteDoc("LETTER.TXT", c.bytes);
    EXPECT_TRUE(LoadFile(ed, kFile)) << c.what;
    EXPECT_EQ(TextOf(ed.view), c.text) << c.what;
    // A load counts as a change to the text, even when the file was empty.
    EXPECT_TRUE(ed.Modified);
  }
}

TEST(TextFile, RoundTripKeepsEveryByteAcrossBlocks) {
  EditorPc pc;
  EditorState& ed = pc.Open();
  std::string bytes;
  for (int line = 0; line < 300; ++line) {
    // Odd positions hold a tab and even ones a code from 128 to 255, so no 13, 10 or 26 gets into
    // a line, where the loader would drop it, split on it or stop. Lengths run from 1 to 37
    // characters with the 'x', about 6 KB in all.
    for (int i = 0; i < line % 37; ++i) bytes += static_cast<char>(i % 2 ? 9 : 128 + (line + i) % 128);
    bytes += 'x';
    // The last line gets no line end, because the writer puts none there and the bytes must match
    // at the end.
    if (line < 299) bytes += "\r\n";
  }
  // The loader stops at the first 26 and the writer adds two of its own, so the copy can equal the
  // source.
  bytes += Chars({26, 26});
  pc.WriteDoc("LETTER.TXT", bytes);
  ASSERT_TRUE(LoadFile(ed, kFile));
  EXPECT_EQ(ed.view.curLine, FirstLine(ed.view));
  EXPECT_EQ(ed.view.row, 1);
  EXPECT_TRUE(WriteLines("C:\\FAX\\DOC\\COPY.TXT", FirstLine(ed.view)));
  EXPECT_EQ(pc.ReadDoc("COPY.TXT"), bytes);
}

TEST(TextFile, LoadingIntoATextStartsBelowTheCursorAtItsColumn) {
  EditorPc pc;
  EditorState& ed = pc.Open({"one", "two"});
  // Columns count from 1, so column 3 puts two blanks before "AB". The second loaded line, "C",
  // starts at the left edge again.
  ed.view.col = 3;
  pc.WriteDoc("LETTER.TXT", "AB\r\nC");
  EXPECT_TRUE(LoadFile(ed, kFile));
  EXPECT_EQ(TextOf(ed.view), (Lines{"one", "  AB", "C", "two"}));
  EXPECT_EQ(ed.view.curLine, support::LineAt(ed.view, 2));
  EXPECT_EQ(ed.view.col, 3);
  EXPECT_EQ(ed.view.row, 2);
}

// A line whose length fills a buffer step (15, 31, ...) must still end in a
// space, or End would put the cursor on its last character and the next
// character typed would go in front of it.
TEST(TextFile, EndGoesBehindTheTextOfEveryLoadedLine) {
  EditorPc pc;
  EditorState& ed = pc.Open();
  // Three lengths fill a step exactly; the 14 is the ordinary case one short of a step.
  const Lines text = {std::string(15, 'a'), std::string(31, 'b'), std::string(47, 'c'), std::string(14, 'd')};
  pc.WriteDoc("LETTER.TXT", text[0] + "\r\n" + text[1] + "\r\n" + text[2] + "\r\n" + text[3]);
  ASSERT_TRUE(LoadFile(ed, kFile));
  ASSERT_EQ(TextOf(ed.view), text);
  for (std::size_t i = 0; i < text.size(); ++i) {
    CursorEnd(ed);
    // Behind the text means one past its length: column 16 for the 15 letters.
    EXPECT_EQ(ed.view.col, static_cast<int>(text[i].size()) + 1) << text[i];
    TypeChar(ed, '!');
    EXPECT_EQ(support::LineText(*ed.view.curLine), text[i] + "!");
    LineDown(ed);
  }
}

TEST(TextFile, ALineOfTheLargestSizeLoadsAndOneMoreStopsTheLoad) {
  // With extra 0 all three lines load. With extra 1 the middle line has 32752 characters: its
  // first 32751 are kept, the load reports failure and "B" is never reached.
  for (int extra : {0, 1}) {
    EditorPc pc;
    EditorState& ed = pc.Open();
    pc.WriteDoc("LETTER.TXT", "A\r\n" + std::string(32751 + extra, 'x') + "\r\nB");
    pc.fake.keys.push_back(pc::kEnter);
    EXPECT_EQ(LoadFile(ed, kFile), extra == 0);
    EXPECT_EQ(pc.Saw("Error Message: File too big! Partial file read !!! "), extra == 1);
    const Lines text = TextOf(ed.view);
    ASSERT_EQ(text.size(), extra == 0 ? 3u : 2u);
    EXPECT_EQ(text[1], std::string(32751, 'x'));
  }
}

TEST(TextFile, RunningOutOfMemoryKeepsWhatWasRead) {
  // The argument limits the memory. The file has only 20,890 bytes, yet its 2000 lines do not all
  // fit.
  EditorPc pc(48 * 1024);
  EditorState& ed = pc.Open();
  std::string bytes;
  for (int i = 0; i < 2000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  pc.WriteDoc("LETTER.TXT", bytes);
  pc.fake.keys.push_back(pc::kEnter);
  EXPECT_FALSE(LoadFile(ed, kFile));
  // The line store leaves enough free for the message's own box.
  EXPECT_TRUE(pc.Saw("Error Message: File too big! Partial file read !!! "));
  EXPECT_EQ(pc.console.Output().find("Error defining window"), std::string::npos);
  const Lines text = TextOf(ed.view);
  ASSERT_GT(text.size(), 100u);
  ASSERT_LT(text.size(), 2000u);
  // The last line is left out of the comparison, since memory may run out in the middle of it.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) ASSERT_EQ(text[i], "line " + std::to_string(i));
  EXPECT_EQ(ed.view.curLine, FirstLine(ed.view));
  EXPECT_TRUE(ed.Modified);
}

TEST(TextFile, ALineTheHeapCannotHoldLoadsAsFarAsItGrows) {
  EditorPc pc(16 * 1024);
  EditorState& ed = pc.Open();
  std::string line;
  // The running alphabet makes most shifts or gaps in the kept part show up in the prefix
  // comparison below.
  for (int i = 0; i < 12000; ++i) line += static_cast<char>('a' + i % 26);
  pc.WriteDoc("LETTER.TXT", line + "\r\nnext");
  pc.fake.keys.push_back(pc::kEnter);
  EXPECT_FALSE(LoadFile(ed, kFile));
  EXPECT_TRUE(pc.Saw("Error Message: File too big! Partial file read !!! "));
  const Lines text = TextOf(ed.view);
  // The load ends inside the first line, so "next" must not appear as a second one.
  ASSERT_EQ(text.size(), 1u);
  EXPECT_GT(text[0].size(), 1000u);
  EXPECT_EQ(text[0], line.substr(0, text[0].size()));
}

TEST(TextFile, IOMessages) {
  EXPECT_EQ(IOMessage(3).View(), "File is not open for output!!! ");
  EXPECT_EQ(IOMessage(5).View(), "Read error or directory not found!!! ");
  EXPECT_EQ(IOMessage(0xF1).View(), "Directory is full!!! ");
  EXPECT_EQ(IOMessage(0xFF).View(), "File has disappeared!!! ");
  // 7 stands for the codes that have no text of their own and share this one.
  EXPECT_EQ(IOMessage(7).View(), "Fatal Error !!! ");
}

TEST(TextFile, ACreateThatFailsShowsItsMessageAndWritesNothing) {
  EditorPc pc;
  EditorState& ed = pc.Open({"AB"});
  pc.fake.keys.push_back(pc::kEnter);
  EXPECT_FALSE(WriteLines("C:\\NOSUCH\\LETTER.TXT", FirstLine(ed.view)));
  EXPECT_TRUE(pc.Saw("Error Message: File is not open for output!!! "));
}

TEST(TextFile, AFailedSaveLeavesTheOldFileWhole) {
  EditorPc pc;
  EditorState& ed = pc.Open({"NEW TEXT"});
  pc.WriteDoc("LETTER.TXT", "OLD TEXT");
  // Replaces all permissions with read-only, so the save must fail while the old file is still
  // there to compare.
  std::filesystem::permissions(pc.DocFolder() / "LETTER.TXT", std::filesystem::perms::owner_read);
  pc.fake.keys.push_back(pc::kEnter);
  EXPECT_FALSE(WriteLines(kFile, FirstLine(ed.view)));
  EXPECT_TRUE(pc.Saw("Error Message: Read error or directory not found!!! "));
  EXPECT_EQ(pc.ReadDoc("LETTER.TXT"), "OLD TEXT");
  // One entry in the folder means that the failed save left no second file beside the old one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pc.DocFolder()), {}), 1);
}

TEST(TextFile, ASaveReplacesTheFileAndLeavesNoScratchBehind) {
  EditorPc pc;
  EditorState& ed = pc.Open({"NEW"});
  // The old text is longer than the five bytes that replace it, so a leftover tail would show.
  pc.WriteDoc("LETTER.TXT", "OLD TEXT THAT IS LONGER");
  EXPECT_TRUE(WriteLines(kFile, FirstLine(ed.view)));
  EXPECT_EQ(pc.ReadDoc("LETTER.TXT"), "NEW" + Chars({26, 26}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pc.DocFolder()), {}), 1);
}

}  // namespace
}  // namespace editor
