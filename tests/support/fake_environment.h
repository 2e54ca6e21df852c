/*
 * Calls from the program under test arrive through the service table and the window and keyboard
 * interfaces, and all land in one object. DefineWindow adds an entry to a list; later window calls
 * find it again by its record pointer, and CloseWindow or ReleaseOwner erases it and runs the
 * dispose procedure. Reads of keys, fields, choices and yes/no answers take the front of a queue
 * the test filled beforehand. Whatever isn't overridden, such as the presence flags and the
 * handing out of module tables, comes from EnvironmentStandIn.
 */
#pragma once
// A stand-in for the RIXO environment in the programs' library tests: it
// records what a program asks of it (every call in `log`, the dialogs and
// the window titles in `events`), keeps windows as the real module does,
// with their rows as written (and calls their dispose procedure when it
// discards them), and answers keys and the interactive operations from
// scripts; a script that runs out fails the test instead of waiting.
// Published in vector 0FEh like the real one.
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env/env.h"
#include "platform/pc/machine.h"
#include "tests/support/environment_stand_in.h"

namespace support {

class FakeEnvironment : public EnvironmentStandIn {
 public:
  // The arguments of one DefineWindow call plus what happens to the window afterwards.
  // DefineWindow fills it by position, so the order of the fields matters, and the DiscardWindow
  // templates rely on the names handleVariable, record and owner.
  struct Window {
    env::WindowHandle* handleVariable = nullptr;
    env::WindowRecord* record = nullptr;
    std::uint8_t style = 0, option = 0, columns = 0, left = 0, top = 0, right = 0, bottom = 0;
    std::uint16_t rows = 0;
    pc::FarPtr cellBuffer = 0;
    std::string title;
    int lockDepth = 0;  // switching lock while DefineWindow ran
    std::uint16_t owner = 0;
    std::map<int, std::string> text;  // the rows as written, by row
  };
  // Both values go back to the caller as they are; index isn't checked against the rows of the
  // window.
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
  std::deque<bool> yesNo;
  std::deque<Choice> choices;
  std::deque<Field> fields;
  // Called before the queue is tested for emptiness, so it may push the very key about to be read.
  std::function<void()> beforeKey;              // runs as each key is read
  std::function<void(const Window&)> onChoose;  // runs as each choice is made

  // What the program did.
  std::set<std::string> entries;
  std::vector<std::string> log;
  std::vector<std::string> events;  // dialogs, titles, window opening and closing
  std::vector<Window> windows;      // defined and not discarded
  // Copies taken at definition: their text stays empty, and record may point to memory already
  // freed once the window is discarded.
  std::vector<Window> defined;      // every DefineWindow call
  std::vector<std::string> footers;
  // Zero when each lock has been matched by an unlock; a surplus unlock shows as a negative depth.
  int lockDepth = 0;
  int cursorColumn = 0, cursorRow = 0;
  int editorWrites = 0;  // WriteAt calls on "FAX EDITOR"
  std::size_t editorBytes = 0;
  std::vector<std::string> writtenRows;  // "row: text" for each WriteAt on "FAX EDITOR"

  // CurrentTaskPtr hands out this record, so the program finds itself running as task PRAVEN.
  FakeEnvironment() { task.name.Assign("PRAVEN"); }

  void PushKeys(std::initializer_list<pc::KeyText> more) { keys.insert(keys.end(), more); }
  // The pointer leads into the vector, so it holds only until the next window is defined or
  // discarded. Null for a handle that was never defined or is already discarded.
  Window* Find(env::WindowHandle w) {
    for (Window& window : windows) {
      if (window.record == w) return &window;
    }
    return nullptr;
  }
  // Entries stand in order of definition, so of several windows with the same title the oldest is
  // found.
  Window* Find(std::string_view title) {
    for (Window& window : windows) {
      if (window.title == title) return &window;
    }
    return nullptr;
  }
  // Empty both for an unknown window and for a row never written. The count test keeps the lookup
  // from inserting an empty row.
  std::string Row(std::string_view title, int row) {
    Window* window = Find(title);
    if (!window || !window->text.count(row)) return {};
    return window->text[row];
  }
  // Leaves log, events and the rows kept in each window alone; a test calls it after the first
  // drawing to count only the writes that follow.
  void ClearCounts() {
    editorWrites = 0;
    editorBytes = 0;
    writtenRows.clear();
  }

  // The service table.
  bool ModulePresent(std::uint16_t module) override {
    log.push_back("ModulePresent " + std::to_string(module));
    return EnvironmentStandIn::ModulePresent(module);
  }
  void GetModule(std::uint16_t module, env::ModuleInterface& iface) override {
    log.push_back("GetModule " + std::to_string(module));
    EnvironmentStandIn::GetModule(module, iface);
  }
  // Only the name is kept. GetEntry is inherited and still gives null, even for a name that
  // EntryPresent reports.
  void RegisterEntry(std::string_view name, env::EntryProc) override { entries.insert(std::string(name)); }
  bool EntryPresent(std::string_view name) override { return entries.count(std::string(name)) != 0; }
  void LockSwitching() override {
    ++lockDepth;
    log.push_back("Lock");
  }
  void UnlockSwitching() override {
    --lockDepth;
    log.push_back("Unlock");
  }

  // The windows module.
  void EnterWindowScreen() override {
    log.push_back("EnterWindowScreen");
    // DosScreenFlag gives out the address of this flag, so a program holding that pointer sees the
    // change.
    dosScreen = false;
  }
  void LeaveWindowScreen() override {
    log.push_back("LeaveWindowScreen");
    dosScreen = true;
  }
  // The handle must already point to a record, since the size and flags are written into it.
  void DefineWindow(env::WindowHandle* handleVar, std::uint8_t style, std::uint8_t option, pc::FarPtr cellBuffer,
                    env::TextArea textArea, env::Rect rect, std::string_view title) override {
    log.push_back("DefineWindow " + std::string(title));
    env::WindowRecord* record = *handleVar;
    record->columns = textArea.columns;
    record->rows = textArea.rows;
    record->flags = static_cast<std::uint8_t>(record->flags | 0x80);  // a bit of the module's own
    auto byte = [](int value) { return static_cast<std::uint8_t>(value); };
    // The owner is the program current at this moment; ReleaseOwner later compares against its
    // PSP.
    Window w{handleVar, record, style, option, textArea.columns, byte(rect.left.Value()), byte(rect.top.Value()),
             byte(rect.right.Value()), byte(rect.bottom.Value()), textArea.rows, cellBuffer, std::string(title),
             lockDepth, pc::CurrentProgram().pspSegment, {}};
    windows.push_back(w);
    defined.push_back(w);
  }
  void OpenWindow(env::WindowHandle w) override {
    log.push_back("OpenWindow");
    if (Window* window = Find(w)) events.push_back("Open " + window->title);
  }
  void CloseWindow(env::WindowHandle w) override {
    log.push_back("CloseWindow");
    // Recorded before the discard, which erases the entry and its title.
    if (Window* window = Find(w)) events.push_back("Close " + window->title);
    DiscardWindow(windows, w);
  }
  void WriteAt(env::WindowHandle w, env::Column atColumn, env::Row atRow, std::string_view text) override {
    const auto column = static_cast<std::size_t>(atColumn.Value());
    const int row = atRow.Value();
    log.push_back("WriteAt " + std::to_string(column) + "," + std::to_string(row) + " " + std::string(text));
    Window* window = Find(w);
    if (!window) {  // a window MakeWindow could not make
      events.push_back("Unmade window: " + std::string(text));
      return;
    }
    std::string& line = window->text[row];
    // Columns count from 1, and a short row is padded with spaces. Writing "abc" at column 5 of an
    // empty row needs 4 + 3 = 7 characters and gives four spaces and "abc"; "xy" at column 1 then
    // overwrites two of them and the length stays 7.
    if (line.size() < column - 1u + text.size()) line.resize(column - 1u + text.size(), ' ');
    line.replace(column - 1u, text.size(), text);
    if (window->title == "FAX EDITOR") {
      ++editorWrites;
      editorBytes += text.size();
      writtenRows.push_back(std::to_string(row) + ": " + std::string(text));
    } else if (column == 1 && row == 1 && (window->title == "Verify" || window->title == "Error Message")) {
      // Only text at the top left corner becomes an event, so a dialog is listed once by its first
      // line; its other rows are still in text.
      events.push_back(window->title + ": " + std::string(text));
    }
  }
  void GotoAt(env::WindowHandle, env::Column column, env::Row row) override {
    log.push_back("GotoAt " + std::to_string(column.Value()) + "," + std::to_string(row.Value()));
    cursorColumn = column.Value();
    cursorRow = row.Value();
  }
  void ClearWindow(env::WindowHandle) override { log.push_back("ClearWindow"); }
  void SetWindowTitle(env::WindowHandle, std::string_view title) override {
    events.push_back("Title " + std::string(title));
  }
  void SetWindowFooter(env::WindowHandle, std::string_view footer) override { footers.emplace_back(footer); }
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
    // Recorded before the script is consulted, so the question is in events even when no answer is
    // left.
    events.push_back("AskYesNo " + std::string(question));
    if (yesNo.empty()) throw std::runtime_error("the test scripted no answer for: " + std::string(question));
    const bool answer = yesNo.front();
    yesNo.pop_front();
    return answer;
  }
  void ReleaseOwner(std::uint16_t psp) override {
    log.push_back("ReleaseOwner " + std::to_string(psp));
    DiscardWindowsOf(windows, psp);
  }

  // The keyboard module.
  void ReadKeyText(pc::KeyText& key) override {
    if (beforeKey) beforeKey();
    if (keys.empty()) throw std::runtime_error("the test scripted no more keys");
    key = keys.front();
    keys.pop_front();
    // Logged last, so a read that found no key leaves no entry.
    log.push_back("ReadKeyText");
  }

 private:
  // The window serves only the error message; fields are handed out in order, whichever window
  // asks, and the text passed in is ignored.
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
    // A copy, so the title outlives the entry if onChoose discards the window.
    const std::string title = window ? window->title : "";
    // Shows the index the program came in with, before the scripted one replaces it.
    events.push_back("Choose " + title + " at " + std::to_string(index));
    if (onChoose && window) onChoose(*window);
    if (choices.empty()) throw std::runtime_error("the test scripted no choice in " + title);
    index = choices.front().index;
    key = choices.front().key;
    choices.pop_front();
  }
};

}  // namespace support
