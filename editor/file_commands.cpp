/*
 * Carries out the file commands of the editor and guards the text against being dropped without a
 * question. Commands that replace the text go through QuerySave first, then ask for a name, and
 * only then touch the text. Names are completed with the document directory for file access and
 * shortened again for display and for WorkFile. A cancel travels back as kNoKey in the caller's
 * key variable, while Modified and WorkFile carry the outcome from one command to the next.
 */
#include "editor/file_commands.h"

#include <string>

#include "common/text.h"
#include "common/windows.h"
#include "editor/render.h"
#include "editor/text_file.h"
#include "picker/file_picker.h"
#include "platform/bios/bios_calls.h"
#include "platform/rtl/file.h"
#include "platform/rtl/io_result.h"
#include "common/message_log.h"

namespace editor {

namespace {

constexpr std::string_view kMask = "*.TXT";
constexpr char kCancel = 27;

const pc::KeyText kAnswerY("Y");
const pc::KeyText kAnswerN("N");

// Hides the hardware cursor while a file dialog runs.
class HiddenCursor {
 public:
  // Pairs may nest: SaveTextAs hides the cursor and calls SaveText, whose own object saves and
  // restores the hidden shape, so the cursor reappears only when the outer one ends.
  HiddenCursor() : saved_(bios::GetCursorShape()) { bios::SetCursorShape(bios::kHiddenCursor); }
  ~HiddenCursor() { bios::SetCursorShape(saved_); }
  HiddenCursor(const HiddenCursor&) = delete;
  HiddenCursor& operator=(const HiddenCursor&) = delete;

 private:
  std::uint16_t saved_;
};

std::string Shown(const EditorState& ed, const FileName& name) { return DisplayName(name, ed.DocDir).Str(); }

}  // namespace

void PromptFileName(EditorState& ed, FileName& name, std::string_view title) {
  pc::CountedString<255> directory(ed.DocDir);
  pc::CountedString<255> picked(name.View());
  pc::CountedString<255> pattern(kMask);
  pc::KeyText key = pc::kNoKey;
  picker::PickFile({*ed.log, ed.GroupDir}, directory, picked, pattern, key, title, 1);
  // The extension is the mask from its dot on, so a picked LETTER becomes LETTER.TXT.
  name = picked.Empty() ? std::string() : picked.Str() + std::string(kMask.substr(kMask.find('.')));
}

bool CanOpenFile(std::string_view name) {
  // An error left by earlier file work would otherwise be taken for the result of this Reset.
  common::ClearIoError();
  rtl::File file(name, 128);
  file.Reset();
  const bool opened = rtl::IOResult() == 0;
  if (opened) file.Close();
  rtl::IOResult();
  return opened;
}

void QualifyName(FileName& name, std::string_view docDir) {
  // Empty must stay empty, because SaveTextAs tests for a cancelled prompt only after this call.
  if (name.Empty()) return;
  const bool hasDrive = name.Size() > 1 && name.At(2) == ':';
  const bool rooted = name.At(1) == '\\';  // already holds its directory
  if (!hasDrive && !rooted) name = pc::CountedString<66>(std::string(docDir) + name.Str()).View();
}

FileName DisplayName(const FileName& name, std::string_view dir) {
  if (dir.empty() || name.View().find(dir) == std::string_view::npos) return name;
  return FileName(name.View().substr(std::min(dir.size(), name.Size())));
}

char QuerySave(EditorState& ed, SaveMode mode) {
  // Adding a file keeps the present text, so there is nothing to save first.
  if (mode == SaveMode::Add) return 'N';
  pc::KeyText answer = kAnswerN;
  char result = 'N';
  FileName name = ed.WorkFile;
  if (ed.Modified) {
    const std::string question = name.Empty() ? std::string("Save new file (Y/N)? ")
                                              : common::UpperText(name.View()) + " changes, Save file (Y/N)? ";
    const char c = common::AskKey("Verify", question, "ESC Y N");
    answer = std::string(1, c);
    if (c == kCancel) result = kCancel;
  }
  if (answer == kAnswerY && name.Empty()) {
    PromptFileName(ed, name, "Save FileName");
    if (name.Empty()) {
      answer = std::string(1, kCancel);
      result = kCancel;
    }
  }
  if (answer == kAnswerY) {
    if (SaveText(ed, answer, name)) {
      ed.WorkFile = name.View();
      answer = kAnswerN;
      result = 'Y';
    } else if (answer == pc::kNoKey) {
      // The name is not empty by now, so only Esc at SaveText's overwrite question leads here.
      result = kCancel;
    } else {
      answer = kAnswerN;
    }
  }
  // In exit mode this answer replaces the 'Y' of a finished save. A cancel has left answer at
  // something other than 'N', so it skips the question and is returned as it is.
  if (answer == kAnswerN && mode == SaveMode::Exit) result = ed.windows->AskYesNo("Quit Editor?") ? 'Y' : 'N';
  return result;
}

// The name is a copy, so a prompt or a completed path does not reach the caller's variable. On
// false, kNoKey in key means a cancel; a plain 'N' or a failed write leaves key alone, and
// QuerySave relies on that difference.
bool SaveText(EditorState& ed, pc::KeyText& key, FileName name) {
  HiddenCursor hidden;
  if (name.Empty()) {
    PromptFileName(ed, name, "Save NewFile");
    if (name.Empty()) {
      key = pc::kNoKey;
      return false;
    }
  }
  QualifyName(name, ed.DocDir);
  if (CanOpenFile(name)) {
    const std::string question = "File " + Shown(ed, name) + " already exists, Overwrite? (Y/N) ";
    const char c = common::AskKey("Verify", question, "ESC Y N");
    if (c == kCancel) key = pc::kNoKey;
    if (c != 'Y') return false;
  }
  // Writing starts at the first line of the text, since the view may be scrolled down. Modified
  // and WorkFile change only after success.
  if (!WriteLines(name, FirstLine(ed.view))) return false;
  ed.Modified = false;
  ed.WorkFile = DisplayName(name, ed.DocDir).View();
  return true;
}

bool SaveTextAs(EditorState& ed, pc::KeyText& key, pc::CountedString<66>& workFile) {
  HiddenCursor hidden;
  bool saved = false;
  FileName name;
  PromptFileName(ed, name, "WorkFileName");
  QualifyName(name, ed.DocDir);
  if (name.Empty()) {
    key = pc::kNoKey;
  } else {
    bool goOn = true;
    if (CanOpenFile(name)) {
      name = DisplayName(name, ed.DocDir);
      goOn = ed.windows->AskYesNo("File " + name.Str() + " already exists, Overwrite? (Y/N)");
      if (!goOn) key = pc::kNoKey;
    }
    if (goOn && SaveText(ed, key, name)) {
      saved = true;
      ed.Modified = false;
      workFile = DisplayName(name, ed.DocDir).View();
    }
  }
  ed.PlaceCursor = true;
  return saved;
}

void OpenText(EditorState& ed, pc::KeyText& key, bool add, SaveMode mode) {
  HiddenCursor hidden;
  if (QuerySave(ed, mode) == kCancel) {
    key = pc::kNoKey;
    return;
  }
  FileName name;
  PromptFileName(ed, name, "WorkFileName");
  if (name.Empty()) {
    key = pc::kNoKey;
    return;
  }
  QualifyName(name, ed.DocDir);
  // This comes after both chances to cancel, so giving up keeps the old text. LoadFile then fills
  // the single blank line.
  if (!add) NewText(ed);
  // A text that is not the whole file, or a new file the user did not
  // want, must not take the file's name: a save would overwrite the file.
  bool named = true;
  if (CanOpenFile(name)) {
    named = LoadFile(ed, name);
    ed.Modified = true;
  } else if (!add) {
    named = ed.windows->AskYesNo("File is new. Continue (Y/N): ");
  } else {
    common::AskKey("Verify", "File " + Shown(ed, name) + " not found!!! ", "ALL");
  }
  // An added file leaves WorkFile alone, and the text stays marked as modified after a load.
  if (add) return;
  ed.WorkFile = named ? DisplayName(name, ed.DocDir).View() : std::string_view();
  ed.Modified = false;
  ed.PlaceCursor = true;
}

void NewCommand(EditorState& ed, pc::KeyText& key) {
  if (QuerySave(ed, SaveMode::Open) == kCancel) {
    key = pc::kNoKey;
    return;
  }
  NewText(ed);
  // With no name set, the next save asks for one.
  ed.WorkFile = std::string_view();
}

void NewText(EditorState& ed) {
  ClearText(ed.view);
  ed.Modified = false;
  ed.PlaceCursor = true;
  RenderAll(ed);
}

}  // namespace editor
