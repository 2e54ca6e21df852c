/*
 * Drives the editor's save, open, add, new and exit commands on a simulated PC and checks what
 * they leave behind. A test first queues the user's answers in pc.fake (picker choices, name
 * entries, yes/no answers and plain keys), because a command takes them while it runs. It then
 * compares the documents on the disk with the state that decides the next save: the text itself,
 * WorkFile and Modified. The key passed in tells how a command ended: it comes back as kNoKey when
 * the user backed out with Esc or cancelled the picker.
 */
#include "editor/file_commands.h"

#include <gtest/gtest.h>

#include "editor/edit_commands.h"
#include "editor/editor_window.h"
#include "editor/text_file.h"
#include "platform/bios/cursor.h"
#include "tests/support/editor_pc.h"

namespace editor {
namespace {

using support::Chars;
using support::EditorPc;
using support::TextOf;
using Lines = std::vector<std::string>;

// Saved files end in two bytes of value 26. They mark the end and are not text: loading "one",
// "two" and this mark gives two lines and nothing more.
const std::string kEnd = Chars({26, 26});

// A text changed since it was last saved, under a name when it has one.
EditorState& OpenChanged(EditorPc& pc, const Lines& lines, std::string_view name = {}) {
  EditorState& ed = pc.Open(lines);
  if (!name.empty()) ed.WorkFile = name;
  // Set by hand, since a text fresh from Open counts as unchanged and the commands would then skip
  // the questions these tests are about.
  ed.Modified = true;
  return ed;
}

TEST(FileNames, QualifyCompletesNamesWithoutADriveOrRoot) {
  EditorPc pc;
  struct Case {
    const char* name;
    const char* qualified;
  };
  // Either a drive letter or a leading backslash is enough to leave a name alone, even D:X.TXT,
  // which has no root. The empty name also stays empty, so that an unnamed text does not turn into
  // the bare directory.
  for (Case c : {Case{"LETTER.TXT", "C:\\FAX\\DOC\\LETTER.TXT"}, Case{"A", "C:\\FAX\\DOC\\A"},
                 Case{"D:X.TXT", "D:X.TXT"}, Case{"D:\\X.TXT", "D:\\X.TXT"}, Case{"", ""},
                 Case{"\\FAX\\DOC\\X.TXT", "\\FAX\\DOC\\X.TXT"}}) {
    FileName name(c.name);
    QualifyName(name, pc.docDir);
    EXPECT_EQ(name.View(), c.qualified) << c.name;
  }
}

TEST(FileNames, QualifiedNamesAreCutAtSixtySixCharacters) {
  EditorPc pc;
  FileName name(std::string(70, 'A'));
  QualifyName(name, pc.docDir);
  EXPECT_EQ(name.Size(), 66u);
}

TEST(FileNames, DisplayNameDropsTheDocumentDirectory) {
  EditorPc pc;
  EXPECT_EQ(DisplayName(FileName("C:\\FAX\\DOC\\LETTER.TXT"), pc.docDir).View(), "LETTER.TXT");
  // A name in another directory keeps its full path, since the bare LETTER.TXT would mean the file
  // in the document directory.
  EXPECT_EQ(DisplayName(FileName("D:\\OTHER\\LETTER.TXT"), pc.docDir).View(), "D:\\OTHER\\LETTER.TXT");
}

TEST(FileCommands, SaveOfAnUnnamedTextAsksForANameAndWritesIt) {
  EditorPc pc;
  EditorState& ed = OpenChanged(pc, {"Dear sir,", "", "\tregards"});
  pc.PickNewName("memo");
  pc::KeyText key = pc::kEsc;
  // The name handed over is the text's own empty WorkFile, which is what makes SaveText open the
  // picker; the chosen name ends up in the same field.
  EXPECT_TRUE(SaveText(ed, key, ed.WorkFile));
  // Lines are joined by CR LF with none after the last one, a blank line is kept and the tab is
  // written as it is. The typed "memo" was put in capitals and given .TXT.
  EXPECT_EQ(pc.ReadDoc("MEMO.TXT"), "Dear sir,\r\n\r\n\tregards" + kEnd);
  EXPECT_EQ(ed.WorkFile.View(), "MEMO.TXT");
  EXPECT_FALSE(ed.Modified);
  EXPECT_EQ(key, pc::kEsc);
  EXPECT_TRUE(pc.Saw("Open Save NewFile"));
}

TEST(FileCommands, SaveOverAnExistingFileAsksEveryTime) {
  EditorPc pc;
  pc.WriteDoc("LETTER.TXT", "old");
  EditorState& ed = OpenChanged(pc, {"new"}, "LETTER.TXT");
  std::vector<std::uint16_t> shapes;
  // The hook runs as a key is about to be read, which is the only moment the cursor's shape during
  // the question can be seen.
  pc.fake.beforeKey = [&] { shapes.push_back(pc.cursor.Shape()); };
  const std::uint16_t before = pc.cursor.Shape();

  // Esc at the question refuses the overwrite: the old file stays, the text still counts as
  // changed, and key is cleared to kNoKey.
  pc.fake.keys.push_back(pc::kEsc);
  pc::KeyText key = pc::kEsc;
  EXPECT_FALSE(SaveText(ed, key, ed.WorkFile));
  EXPECT_EQ(key, pc::kNoKey);
  EXPECT_TRUE(ed.Modified);
  EXPECT_EQ(pc.ReadDoc("LETTER.TXT"), "old");

  // The second save must ask again, and a small y is as good as a capital.
  pc.fake.keys.push_back(pc::CharKey('y'));
  EXPECT_TRUE(SaveText(ed, key, ed.WorkFile));
  EXPECT_EQ(pc.ReadDoc("LETTER.TXT"), "new" + kEnd);
  EXPECT_FALSE(ed.Modified);

  const std::string question = "Verify: File LETTER.TXT already exists, Overwrite? (Y/N) ";
  // std::count matches whole events, so the blank at the end of the question is part of what is
  // checked.
  EXPECT_EQ(std::count(pc.fake.events.begin(), pc.fake.events.end(), question), 2);
  // One entry for each question: the cursor is hidden while waiting, and the next check shows that
  // its old shape is put back.
  EXPECT_EQ(shapes, (std::vector<std::uint16_t>{bios::kHiddenCursor, bios::kHiddenCursor}));
  EXPECT_EQ(pc.cursor.Shape(), before);
}

TEST(FileCommands, AFailedSaveKeepsTheTextModified) {
  EditorPc pc;
  EditorState& ed = OpenChanged(pc, {"text"}, "D:\\LETTER.TXT");  // no drive D:
  // Answers the message about the failed write.
  pc.fake.keys.push_back(pc::kEnter);
  pc::KeyText key = pc::kEsc;
  EXPECT_FALSE(SaveText(ed, key, ed.WorkFile));
  EXPECT_TRUE(ed.Modified);
  EXPECT_EQ(ed.WorkFile.View(), "D:\\LETTER.TXT");
  // Unlike an Esc at the overwrite question, a failed write leaves key alone, so a caller learns
  // of it only from the false result.
  EXPECT_EQ(key, pc::kEsc);
}

TEST(FileCommands, SaveAsOverAnExistingFileAsksTwice) {
  EditorPc pc;
  pc.WriteDoc("LETTER.TXT", "old");
  EditorState& ed = OpenChanged(pc, {"new"});
  pc.fake.choices.push_back({1, pc::kEnter});  // LETTER, the first file listed
  // Two separate questions must both be answered: the picker's yes/no box, fed from yesNo, and
  // then the "Verify:" line of the save itself, which reads a plain key.
  pc.fake.yesNo.push_back(true);
  pc.fake.keys.push_back(pc::CharKey('Y'));
  pc::KeyText key = pc::kEsc;
  EXPECT_TRUE(SaveTextAs(ed, key, ed.WorkFile));
  EXPECT_TRUE(pc.Saw("AskYesNo File LETTER.TXT already exists, Overwrite? (Y/N)"));
  EXPECT_TRUE(pc.Saw("Verify: File LETTER.TXT already exists, Overwrite? (Y/N) "));
  EXPECT_EQ(pc.ReadDoc("LETTER.TXT"), "new" + kEnd);
  EXPECT_EQ(ed.WorkFile.View(), "LETTER.TXT");
}

TEST(FileCommands, SaveAsUnderANewNameInARootedDocumentDirectory) {
  EditorPc pc;
  pc.docDir = "\\FAX\\DOC\\";  // no RIXO: the current drive
  EditorState& ed = pc.Open({"text"});
  pc.PickNewName("NOTE");
  pc::KeyText key = pc::kEsc;
  EXPECT_TRUE(SaveTextAs(ed, key, ed.WorkFile));
  EXPECT_EQ(pc.ReadDoc("NOTE.TXT"), "text" + kEnd);
  // The directory has no drive letter here, yet the chosen name must still be cut down to the part
  // behind it.
  EXPECT_EQ(ed.WorkFile.View(), "NOTE.TXT");
}

TEST(FileCommands, SaveAsCancelledInThePicker) {
  EditorPc pc;
  EditorState& ed = OpenChanged(pc, {"text"});
  pc.CancelPicker();
  pc::KeyText key = pc::kEsc;
  EXPECT_FALSE(SaveTextAs(ed, key, ed.WorkFile));
  EXPECT_EQ(key, pc::kNoKey);
  EXPECT_TRUE(ed.Modified);
}

TEST(FileCommands, OpenLoadsTheFileAndNamesTheText) {
  EditorPc pc;
  pc.WriteDoc("LETTER.TXT", "one\r\ntwo" + kEnd);
  EditorState& ed = pc.Open({"old text"});
  pc.fake.choices.push_back({1, pc::kEnter});
  pc::KeyText key = pc::kEsc;
  // The flag and the mode go together in these tests: false with Open replaces the text, true with
  // Add inserts into it.
  OpenText(ed, key, false, SaveMode::Open);
  EXPECT_EQ(TextOf(ed.view), (Lines{"one", "two"}));
  EXPECT_EQ(ed.WorkFile.View(), "LETTER.TXT");
  EXPECT_FALSE(ed.Modified);
  EXPECT_EQ(key, pc::kEsc);
}

TEST(FileCommands, OpenOfAModifiedTextOffersToSaveIt) {
  EditorPc pc;
  pc.WriteDoc("LETTER.TXT", "one");
  EditorState& ed = OpenChanged(pc, {"changed"}, "draft.txt");
  // Esc at the save question stops the command before the picker, so no choice is queued for this
  // round.
  pc.fake.keys.push_back(pc::kEsc);
  pc::KeyText key = pc::kEsc;
  OpenText(ed, key, false, SaveMode::Open);
  EXPECT_TRUE(pc.Saw("Verify: DRAFT.TXT changes, Save file (Y/N)? "));
  EXPECT_EQ(key, pc::kNoKey);
  EXPECT_EQ(TextOf(ed.view), (Lines{"changed"}));

  // N gives up the changes without saving, and only then does the picker take its choice.
  pc.fake.keys.push_back(pc::CharKey('N'));
  pc.fake.choices.push_back({1, pc::kEnter});
  OpenText(ed, key, false, SaveMode::Open);
  EXPECT_EQ(TextOf(ed.view), (Lines{"one"}));
}

TEST(FileCommands, OpenOfANewName) {
  // Each answer gets its own EditorPc, so that no queued input, event or text carries over from
  // the round before.
  for (bool goOn : {true, false}) {
    EditorPc pc;
    EditorState& ed = pc.Open({"old"});
    ed.WorkFile = std::string_view("OLD.TXT");
    pc.PickNewName("FRESH");
    pc.fake.yesNo.push_back(goOn);
    pc::KeyText key = pc::kEsc;
    OpenText(ed, key, false, SaveMode::Open);
    EXPECT_TRUE(pc.Saw("AskYesNo File is new. Continue (Y/N): "));
    // The old text is replaced by one blank line whichever answer is given.
    EXPECT_EQ(TextOf(ed.view), (Lines{""}));
    // Without a yes the empty text is not tied to any file.
    EXPECT_EQ(ed.WorkFile.View(), goOn ? "FRESH.TXT" : "") << goOn;
    EXPECT_FALSE(ed.Modified);
  }
}

TEST(FileCommands, APartlyLoadedFileDoesNotNameTheText) {
  EditorPc pc;
  // The middle line of 40000 characters exceeds the longest possible line, 32751, so the load
  // breaks off inside it, after "A" has been stored.
  const std::string bytes = "A\r\n" + std::string(40000, 'x') + "\r\nB";
  pc.WriteDoc("BIG.TXT", bytes);
  EditorState& ed = pc.Open();
  pc.fake.choices.push_back({1, pc::kEnter});
  pc.fake.keys.push_back(pc::kEnter);
  pc::KeyText key = pc::kEsc;
  OpenText(ed, key, false, SaveMode::Open);
  EXPECT_TRUE(pc.Saw("Error Message: File too big! Partial file read !!! "));
  EXPECT_EQ(TextOf(ed.view)[0], "A");
  // With the name left empty, a later save has to ask for one instead of writing the shortened
  // text over the complete file.
  EXPECT_EQ(ed.WorkFile.View(), "");
  EXPECT_EQ(pc.ReadDoc("BIG.TXT"), bytes);
}

TEST(FileCommands, AddFileInsertsBelowTheCursorLine) {
  EditorPc pc;
  pc.WriteDoc("PART.TXT", "x\r\ny");
  EditorState& ed = pc.Open({"one", "two"});
  ed.WorkFile = std::string_view("MAIN.TXT");
  pc.fake.choices.push_back({1, pc::kEnter});
  pc::KeyText key = pc::kEsc;
  OpenText(ed, key, true, SaveMode::Add);
  EXPECT_EQ(TextOf(ed.view), (Lines{"one", "x", "y", "two"}));
  // The added file lends only its lines. The text keeps its own name, and counts as changed
  // because it no longer matches MAIN.TXT.
  EXPECT_EQ(ed.WorkFile.View(), "MAIN.TXT");
  EXPECT_TRUE(ed.Modified);
}

TEST(FileCommands, AddFileOfAMissingNameChangesNothing) {
  EditorPc pc;
  EditorState& ed = pc.Open({"one"});
  pc.PickNewName("NOFILE");
  // Any key queued here serves to close the notice. Unlike Open, adding does not take an unknown
  // name for a new file.
  pc.fake.keys.push_back(pc::kSpace);
  pc::KeyText key = pc::kEsc;
  OpenText(ed, key, true, SaveMode::Add);
  EXPECT_TRUE(pc.Saw("Verify: File NOFILE.TXT not found!!! "));
  EXPECT_EQ(TextOf(ed.view), (Lines{"one"}));
  EXPECT_FALSE(ed.Modified);
}

TEST(FileCommands, NewAsksAboutChangesFirst) {
  EditorPc pc;
  EditorState& ed = OpenChanged(pc, {"one"}, "A.TXT");
  pc.fake.keys.push_back(pc::kEsc);
  pc::KeyText key = pc::kEsc;
  NewCommand(ed, key);
  EXPECT_EQ(key, pc::kNoKey);
  EXPECT_EQ(TextOf(ed.view), (Lines{"one"}));

  pc.fake.keys.push_back(pc::CharKey('n'));
  // The cancelled round left kNoKey here, so key is set again to show that a completed New does
  // not touch it.
  key = pc::kEsc;
  NewCommand(ed, key);
  EXPECT_EQ(key, pc::kEsc);
  // A cleared text still has one blank line, never none.
  EXPECT_EQ(TextOf(ed.view), (Lines{""}));
  EXPECT_EQ(ed.WorkFile.View(), "");
  EXPECT_FALSE(ed.Modified);
}

TEST(QuerySave, ExitOfAnUnchangedTextAsksOnlyToQuit) {
  for (bool quit : {true, false}) {
    EditorPc pc;
    EditorState& ed = pc.Open({"one"});
    pc.fake.yesNo.push_back(quit);
    EXPECT_EQ(QuerySave(ed, SaveMode::Exit), quit ? 'Y' : 'N');
    // The whole list of events is compared, which also proves that no question about saving came
    // first.
    EXPECT_EQ(pc.fake.events, (std::vector<std::string>{"AskYesNo Quit Editor?"}));
  }
}

TEST(QuerySave, ExitOfANewTextSavesUnderTheChosenName) {
  EditorPc pc;
  EditorState& ed = OpenChanged(pc, {"one"});
  // The answers are used in this order: Y to save the new file, the name in the picker, then yes
  // to quit.
  pc.fake.keys.push_back(pc::CharKey('Y'));
  pc.PickNewName("LAST");
  pc.fake.yesNo.push_back(true);
  EXPECT_EQ(QuerySave(ed, SaveMode::Exit), 'Y');
  EXPECT_EQ(pc.ReadDoc("LAST.TXT"), "one" + kEnd);
  EXPECT_EQ(ed.WorkFile.View(), "LAST.TXT");
  EXPECT_TRUE(pc.Saw("Verify: Save new file (Y/N)? "));
  EXPECT_TRUE(pc.Saw("Open Save FileName"));
}

TEST(QuerySave, AnEmptyNameEndsTheExitWithoutAskingToQuit) {
  EditorPc pc;
  EditorState& ed = OpenChanged(pc, {"one"});
  pc.fake.keys.push_back(pc::CharKey('Y'));
  // Choice 0 leads to the name entry, while files are counted from 1. Esc there returns to the
  // list, which is then cancelled, so no name comes back.
  pc.fake.choices.push_back({0, pc::kEnter});
  pc.fake.fields.push_back({"", pc::kEsc});  // Esc in the name entry: back to the list
  pc.CancelPicker();
  // 27 is the character code of Esc. It keeps a broken-off exit apart from 'Y' and from 'N', the
  // answer of a user who declines to quit.
  EXPECT_EQ(QuerySave(ed, SaveMode::Exit), 27);
  EXPECT_TRUE(pc.Saw("Open Save FileName"));
  EXPECT_FALSE(pc.Saw("AskYesNo Quit Editor?"));
}

TEST(QuerySave, EscAtTheOverwriteQuestionCancels) {
  EditorPc pc;
  pc.WriteDoc("A.TXT", "old");
  EditorState& ed = OpenChanged(pc, {"one"}, "A.TXT");
  pc.fake.keys.push_back(pc::CharKey('Y'));
  // The second key meets the overwrite question, since A.TXT exists. Esc there calls off the whole
  // exit and not just the save.
  pc.fake.keys.push_back(pc::kEsc);
  EXPECT_EQ(QuerySave(ed, SaveMode::Exit), 27);
  EXPECT_FALSE(pc.Saw("AskYesNo Quit Editor?"));
  EXPECT_EQ(pc.ReadDoc("A.TXT"), "old");
}

TEST(QuerySave, AddFileNeverAsks) {
  EditorPc pc;
  EditorState& ed = OpenChanged(pc, {"one"});
  // Adding keeps the present text, so there is nothing to lose and no reason to ask, even with
  // Modified set.
  EXPECT_EQ(QuerySave(ed, SaveMode::Add), 'N');
  EXPECT_TRUE(pc.fake.events.empty());
}

}  // namespace
}  // namespace editor
