#pragma once
// A PC for the editor's tests: the library's bound program, as PRAVEN, with
// a larger heap and the document directory C:\FAX\DOC\. The editor's state
// is set up with its window made, as RunEditor does before its key loop.
#include <filesystem>
#include <string>
#include <vector>

#include "common/environment.h"
#include "common/windows.h"
#include "editor/editor_window.h"
#include "editor/render.h"
#include "common/message_log_record.h"
#include "tests/support/editor_text.h"
#include "tests/support/library_pc.h"

namespace support {

// A string of these byte values.
inline std::string Chars(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes += static_cast<char>(v);
  return bytes;
}

class EditorPc : public BoundProgram {
 public:
  explicit EditorPc(std::size_t heapBudget = 4u << 20, int screenRows = 25, int screenColumns = 80)
      : BoundProgram(heapBudget, "", "PRAVEN"), screenRows(screenRows), screenColumns(screenColumns) {
    std::filesystem::create_directories(DocFolder());
  }
  ~EditorPc() {
    if (ed && ed->view.topLine) FreeText(ed->view);
  }

  // The state as RunEditor leaves it before its first key, with a text.
  editor::EditorState& Open(const std::vector<std::string>& lines = {""}) {
    ed = &state;
    SetUpState(*ed, common::Windows(), common::Keyboard(), Setting());
    common::MakeWindow(ed->EditorWindow, common::WindowLayout{48, {80, 24},
                                                              {1, 1, static_cast<std::uint8_t>(ed->ScreenColumns),
                                                               static_cast<std::uint8_t>(ed->ScreenRows)},
                                                              "FAX EDITOR"});
    SetText(ed->view, lines, ed->ScreenRows - 2);
    RenderAll(*ed);
    fake.ClearCounts();
    fake.events.clear();
    return *ed;
  }

  // What the front-end hands the editor.
  editor::EditorSetting Setting() {
    return {docDir, "C:\\FAX\\GROUP\\", static_cast<std::uint8_t>(screenRows),
            static_cast<std::uint16_t>(screenColumns), log};
  }

  std::filesystem::path DocFolder() const { return root / "FAX" / "DOC"; }
  void WriteDoc(const std::string& name, const std::string& bytes) const { WriteFile(DocFolder() / name, bytes); }
  std::string ReadDoc(const std::string& name) const { return ReadFile(DocFolder() / name); }

  // Scripts the file picker in create mode to return a new name.
  void PickNewName(const std::string& base) {
    fake.choices.push_back({0, pc::kEnter});
    fake.fields.push_back({base, pc::kEnter});
  }
  void CancelPicker() { fake.choices.push_back({0, pc::kEsc}); }
  bool Saw(std::string_view event) const {
    for (const std::string& e : fake.events) {
      if (e == event) return true;
    }
    return false;
  }

  editor::EditorState state;  // as PRAVEN keeps it
  editor::EditorState* ed = nullptr;
  std::string docDir = "C:\\FAX\\DOC\\";
  int screenRows, screenColumns;
  common::MessageLog log;
};

}  // namespace support
