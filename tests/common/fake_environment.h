/*
 * Answers the library's calls from plain public fields that a test sets beforehand and reads
 * afterwards. Most of the overrides add a line to one shared log, which keeps the order of calls
 * across the service table, windows and keyboard; the base class answers the module lookups. A
 * window goes into two lists when it is defined and leaves one of them when it is closed or its
 * owner is released.
 */
#pragma once
// A stand-in for the RIXO environment inside the common library's tests:
// it records what the library asks of it, keeps windows as the real module
// does (and calls their dispose procedure when it discards them), and
// reads scripted keys. Published in vector 0FEh like the real one.
#include <deque>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/env/env.h"
#include "platform/pc/machine.h"
#include "tests/support/environment_stand_in.h"

namespace common::testing {

struct DefinedWindow {
  env::WindowHandle* handleVariable = nullptr;
  // The caller's record, not a copy and not owned here.
  env::WindowRecord* record = nullptr;
  std::uint8_t style = 0, option = 0, columns = 0, left = 0, top = 0, right = 0, bottom = 0;
  std::uint16_t rows = 0;
  pc::FarPtr cellBuffer = 0;
  std::string title;
  int lockDepth = 0;  // switching lock while DefineWindow ran
  // PSP segment of the program that was current at the call, the same kind of number that
  // ReleaseOwner is given.
  std::uint16_t owner = 0;
};

class FakeEnvironment : public support::EnvironmentStandIn {
 public:
  std::set<std::string> entries;
  std::deque<pc::KeyText> keys;
  std::vector<std::string> log;
  std::vector<DefinedWindow> windows;  // defined and not discarded
  // Entries stay after their window is discarded, when the record they point to may be gone.
  std::vector<DefinedWindow> defined;  // every DefineWindow call
  std::vector<std::string> footers;
  // Back at 0 when locks and unlocks balance; below 0 after an unlock too many.
  int lockDepth = 0;
  std::function<void()> beforeKey;  // runs as each key is read

  FakeEnvironment() { task.name.Assign("PRAVEN"); }

  void PushKeys(std::initializer_list<pc::KeyText> more) { keys.insert(keys.end(), more); }

  // The service table.
  bool ModulePresent(std::uint16_t module) override {
    // Logged before the base class answers, so the request shows whatever the answer is.
    log.push_back("ModulePresent " + std::to_string(module));
    return EnvironmentStandIn::ModulePresent(module);
  }
  void GetModule(std::uint16_t module, env::ModuleInterface& iface) override {
    log.push_back("GetModule " + std::to_string(module));
    EnvironmentStandIn::GetModule(module, iface);
  }
  // Keeps the name alone and drops the procedure. Neither this nor EntryPresent writes to the log.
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
    dosScreen = false;
  }
  void LeaveWindowScreen() override {
    log.push_back("LeaveWindowScreen");
    dosScreen = true;
  }
  void DefineWindow(env::WindowHandle* handleVar, std::uint8_t style, std::uint8_t option, pc::FarPtr cellBuffer,
                    env::TextArea textArea, env::Rect rect, std::string_view title) override {
    log.push_back("DefineWindow " + std::string(title));
    // The caller's variable must already point to a record, as the fields are filled in through it
    // without a check.
    env::WindowRecord* record = *handleVar;
    record->columns = textArea.columns;
    record->rows = textArea.rows;
    // Or-ed in, so the flags the library set before the call are kept.
    record->flags = static_cast<std::uint8_t>(record->flags | 0x80);  // a bit of the module's own
    // Narrows to eight bits, so a coordinate of 256 would be recorded as 0.
    auto byte = [](int value) { return static_cast<std::uint8_t>(value); };
    // The values go in by position and must follow the order of DefinedWindow's fields.
    DefinedWindow w{handleVar, record, style, option, textArea.columns, byte(rect.left.Value()),
                    byte(rect.top.Value()), byte(rect.right.Value()), byte(rect.bottom.Value()), textArea.rows,
                    cellBuffer, std::string(title), lockDepth, pc::CurrentProgram().pspSegment};
    windows.push_back(w);
    defined.push_back(w);
  }
  void OpenWindow(env::WindowHandle) override { log.push_back("OpenWindow"); }
  void CloseWindow(env::WindowHandle w) override {
    log.push_back("CloseWindow");
    // Closing also discards the window, so it is gone from windows but still in defined.
    support::DiscardWindow(windows, w);
  }
  void WriteAt(env::WindowHandle, env::Column column, env::Row row, std::string_view text) override {
    // For example "WriteAt 3,1 text"; the handle is left out, so the log does not tell which
    // window was written to.
    log.push_back("WriteAt " + std::to_string(column.Value()) + "," + std::to_string(row.Value()) + " " +
                  std::string(text));
  }
  void GotoAt(env::WindowHandle, env::Column column, env::Row row) override {
    log.push_back("GotoAt " + std::to_string(column.Value()) + "," + std::to_string(row.Value()));
  }
  void ClearWindow(env::WindowHandle) override { log.push_back("ClearWindow"); }
  void SetWindowFooter(env::WindowHandle, std::string_view footer) override { footers.emplace_back(footer); }
  void ReleaseOwner(std::uint16_t psp) override {
    // Logged first, so anything the dispose procedures log comes after it.
    log.push_back("ReleaseOwner " + std::to_string(psp));
    support::DiscardWindowsOf(windows, psp);
  }

  // The keyboard module.
  void ReadKeyText(pc::KeyText& key) override {
    // Runs before the queue is looked at, so it may itself push the key that is about to be read.
    if (beforeKey) beforeKey();
    // With no key left, a read fails at once instead of waiting, and leaves no entry in the log.
    if (keys.empty()) throw std::runtime_error("the test scripted no more keys");
    key = keys.front();
    keys.pop_front();
    log.push_back("ReadKeyText");
  }
};

}  // namespace common::testing
