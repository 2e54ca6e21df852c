/*
 * Stands between the editor and a screen, recording what the program does while feeding it
 * prepared answers. A window enters the list through DefineWindow, is looked up by its record
 * address while it is written to, and leaves through CloseWindow or when its owner is released.
 * Input calls take the front entry of their own queue, so the order within a queue matters. Events
 * go into one list, which gives the sequence across windows and questions.
 */
#pragma once
// A stand-in for the RIXO environment inside the editor's tests. It keeps
// each window's rows as written, counts the rows sent to the editor's
// window, and answers the interactive operations from scripts; a script
// that runs out fails the test instead of waiting.
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/env/env.h"
#include "platform/pc/machine.h"
#include "tests/support/environment_stand_in.h"

namespace editor::testing {

class FakeEnvironment : public support::EnvironmentStandIn {
 public:
  // The record address is what identifies a window; the title is a copy, and the owner is the PSP
  // segment of the program that was current at the definition.
  struct Window {
    env::WindowHandle* handleVariable = nullptr;
    env::WindowRecord* record = nullptr;
    std::string title;
    std::uint8_t right = 0, bottom = 0;
    std::map<int, std::string> rows;
    std::uint16_t owner = 0;
  };
  // The index is handed back to the caller as the selected item, along with the key that ended the
  // choice.
  struct Choice {
    std::int16_t index;
    pc::KeyText key;
  };
  struct Field {
    std::string text;
    pc::KeyText key;
  };

  // Scripts, consumed front first.
  std::deque<pc::KeyText> keys;
  // Separate from the keys: AskYesNo takes its answer here and does not read the keyboard.
  std::deque<bool> yesNo;
  std::deque<Choice> choices;
  std::deque<Field> fields;

  // What the program did.
  std::vector<std::string> events;  // dialogs, titles, window opening and closing
  std::vector<Window> windows;      // defined and not yet discarded
  int editorWrites = 0;             // WriteAt calls on "FAX EDITOR"
  // Sums the lengths of the texts as sent, so a row written twice counts twice.
  std::size_t editorBytes = 0;
  std::vector<std::string> writtenRows;  // "row: text" for each WriteAt on "FAX EDITOR"

  // Returns a pointer into the vector, good until a window is added or removed, or null when no
  // window has this record.
  Window* Find(env::WindowHandle w) {
    for (Window& window : windows) {
      if (window.record == w) return &window;
    }
    return nullptr;
  }
  // With equal titles the window defined first is found.
  Window* Find(std::string_view title) {
    for (Window& window : windows) {
      if (window.title == title) return &window;
    }
    return nullptr;
  }
  std::string Row(std::string_view title, int row) {
    Window* window = Find(title);
    // Asking for the row with count first keeps operator[] below from adding an empty row to the
    // window.
    if (!window || !window->rows.count(row)) return {};
    return window->rows[row];
  }
  // Lets a test measure one step by itself; events and window contents stay as they are.
  void ClearCounts() {
    editorWrites = 0;
    editorBytes = 0;
    writtenRows.clear();
  }

  // The windows module.
  void DefineWindow(env::WindowHandle* handleVar, std::uint8_t, std::uint8_t, pc::FarPtr, env::TextArea textArea,
                    env::Rect rect, std::string_view title) override {
    // The variable must already point at a record. Its value is read once here, so later changes
    // to the variable do not affect the lookup.
    env::WindowRecord* record = *handleVar;
    record->columns = textArea.columns;
    record->rows = textArea.rows;
    windows.push_back(Window{handleVar, record, std::string(title), static_cast<std::uint8_t>(rect.right.Value()),
                             static_cast<std::uint8_t>(rect.bottom.Value()), {}, pc::CurrentProgram().pspSegment});
  }
  void OpenWindow(env::WindowHandle w) override {
    if (Window* window = Find(w)) events.push_back("Open " + window->title);
  }
  void CloseWindow(env::WindowHandle w) override {
    // Goes by index because DiscardWindow takes one. The event is recorded while the entry still
    // exists, and the loop ends at once because the list has changed.
    for (std::size_t i = 0; i < windows.size(); ++i) {
      if (windows[i].record != w) continue;
      events.push_back("Close " + windows[i].title);
      support::DiscardWindow(windows, i);
      return;
    }
  }
  void WriteAt(env::WindowHandle w, env::Column atColumn, env::Row atRow, std::string_view text) override {
    const auto column = static_cast<std::size_t>(atColumn.Value());
    const int row = atRow.Value();
    Window* window = Find(w);
    if (!window) {  // a window MakeWindow could not make
      events.push_back("Unmade window: " + std::string(text));
      return;
    }
    std::string& line = window->rows[row];
    // Columns count from 1. Writing "cd" at column 5 of a row holding "ab" needs 4 + 2 = 6
    // characters, so the row is padded with spaces to 6 before the text replaces the last two. A
    // longer row keeps its tail.
    if (line.size() < column - 1u + text.size()) line.resize(column - 1u + text.size(), ' ');
    line.replace(column - 1u, text.size(), text);
    if (window->title == "FAX EDITOR") {
      ++editorWrites;
      editorBytes += text.size();
      writtenRows.push_back(std::to_string(row) + ": " + std::string(text));
    } else if (column == 1 && row == 1 && (window->title == "Verify" || window->title == "Error Message")) {
      events.push_back(window->title + ": " + std::string(text));
    }
  }
  // Remembers the latest position, whichever window it was meant for.
  void GotoAt(env::WindowHandle, env::Column column, env::Row row) override {
    cursorColumn = column.Value();
    cursorRow = row.Value();
  }
  void SetWindowTitle(env::WindowHandle, std::string_view title) override {
    events.push_back("Title " + std::string(title));
  }
  // The starting text and the limits passed in are ignored; the scripted field is returned as it
  // stands.
  std::string EditField(env::WindowHandle w, env::Column, env::Row, std::uint16_t, std::string_view,
                        std::string_view, pc::KeyText& key) override {
    return NextField(w, key);
  }
  std::string EditFieldEx(env::WindowHandle w, env::Column, env::Row, std::uint16_t, std::uint16_t,
                          std::string_view, std::string_view, pc::KeyText& key) override {
    return NextField(w, key);
  }
  void ChooseLine(env::WindowHandle w, env::Column, env::Row, std::uint16_t, std::uint16_t, std::uint16_t,
                  std::uint16_t, std::int16_t& index, pc::KeyText& key) override {
    NextChoice(w, index, key);
  }
  void ChooseLineEx(env::WindowHandle w, env::Column, env::Row, std::uint16_t, std::uint16_t, std::uint16_t,
                    std::uint16_t, std::int16_t& index, pc::KeyText& key) override {
    NextChoice(w, index, key);
  }
  bool AskYesNo(std::string_view question) override {
    // Logged before the queue is checked, so an unexpected question is still in the list when the
    // exception is thrown.
    events.push_back("AskYesNo " + std::string(question));
    if (yesNo.empty()) throw std::runtime_error("the test scripted no answer for: " + std::string(question));
    const bool answer = yesNo.front();
    yesNo.pop_front();
    return answer;
  }
  void ReleaseOwner(std::uint16_t psp) override { support::DiscardWindowsOf(windows, psp); }

  // The keyboard module.
  void ReadKeyText(pc::KeyText& key) override {
    // Runs before the queue is checked, so the hook can look at the windows as the user would see
    // them, or add the key about to be read.
    if (onKey) onKey();
    if (keys.empty()) throw std::runtime_error("the test scripted no more keys");
    key = keys.front();
    keys.pop_front();
  }

  int cursorColumn = 0, cursorRow = 0;
  std::function<void()> onKey;  // runs as each key is read
  std::function<void(const Window&)> onChoose;  // runs as each choice is made

 private:
  // Leaves no event, unlike a choice. An unknown window is accepted as long as a field is
  // scripted.
  std::string NextField(env::WindowHandle w, pc::KeyText& key) {
    Window* window = Find(w);
    if (fields.empty()) throw std::runtime_error("the test scripted no field in " + (window ? window->title : ""));
    Field field = fields.front();
    fields.pop_front();
    key = field.key;
    return field.text;
  }
  void NextChoice(env::WindowHandle w, std::int16_t& index, pc::KeyText& key) {
    Window* window = Find(w);
    const std::string title = window ? window->title : "";
    // The index is still the caller's here, so the event shows the item the choice starts on; the
    // scripted one replaces it below.
    events.push_back("Choose " + title + " at " + std::to_string(index));
    // Called before the queue is checked, so the hook can add the answer itself. It is skipped for
    // an unknown window, since it needs one to look at.
    if (onChoose && window) onChoose(*window);
    if (choices.empty()) throw std::runtime_error("the test scripted no choice in " + title);
    index = choices.front().index;
    key = choices.front().key;
    choices.pop_front();
  }
};

}  // namespace editor::testing
