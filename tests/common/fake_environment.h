#pragma once
// A stand-in for the RIXO environment inside the common library's tests:
// it records what the library asks of it, keeps windows as the real module
// does (and calls their dispose procedure when it discards them), and
// reads scripted keys. Published in vector 0FEh like the real one.
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/env/env.h"
#include "platform/pc/machine.h"

namespace common::testing {

struct DefinedWindow {
  env::WindowHandle* handleVariable = nullptr;
  env::WindowRecord* record = nullptr;
  std::uint8_t style = 0, option = 0, columns = 0, left = 0, top = 0, right = 0, bottom = 0;
  std::uint16_t rows = 0;
  pc::FarPtr cellBuffer = 0;
  std::string title;
  int lockDepth = 0;  // switching lock while DefineWindow ran
  std::uint16_t owner = 0;
};

class FakeEnvironment : public env::EnvServiceTable, public env::WindowOps, public env::KeyboardOps {
 public:
  bool keyboardPresent = true, windowsPresent = true, environmentTable = true;
  std::uint16_t ident = env::kLiveIdent;
  bool dosScreen = false;
  std::set<std::string> entries;
  std::deque<pc::KeyText> keys;
  std::vector<std::string> log;
  std::vector<DefinedWindow> windows;  // defined and not discarded
  std::vector<DefinedWindow> defined;  // every DefineWindow call
  std::vector<std::string> footers;
  int lockDepth = 0;
  env::TaskRecord task{};
  std::function<void()> beforeKey;  // runs as each key is read

  FakeEnvironment() { task.name.Assign("PRAVEN"); }

  void Install(pc::Machine& machine) {
    machine.SetVector(env::kServiceVector, machine.Far().PublishObject(static_cast<env::EnvServiceTable*>(this)));
  }
  void PushKeys(std::initializer_list<pc::KeyText> more) { keys.insert(keys.end(), more); }

  // The service table.
  bool ModulePresent(std::uint16_t module) override {
    log.push_back("ModulePresent " + std::to_string(module));
    return (module == env::kKeyboardModule && keyboardPresent) || (module == env::kWindowsModule && windowsPresent);
  }
  void GetModule(std::uint16_t module, env::ModuleInterface& iface) override {
    log.push_back("GetModule " + std::to_string(module));
    iface.module = module;
    iface.table = nullptr;
    if (module == env::kKeyboardModule && keyboardPresent) iface.table = static_cast<env::KeyboardOps*>(this);
    if (module == env::kWindowsModule && windowsPresent) iface.table = static_cast<env::WindowOps*>(this);
    if (module == env::kEnvironmentModule && environmentTable) iface.table = static_cast<env::EnvServiceTable*>(this);
  }
  void RegisterEntry(std::string_view name, env::EntryProc) override { entries.insert(std::string(name)); }
  bool EntryPresent(std::string_view name) override { return entries.count(std::string(name)) != 0; }
  void GetEntry(std::string_view, env::EntryProc& proc) override { proc = nullptr; }
  void LockSwitching() override {
    ++lockDepth;
    log.push_back("Lock");
  }
  void UnlockSwitching() override {
    --lockDepth;
    log.push_back("Unlock");
  }
  const env::TaskRecord* CurrentTaskPtr() override { return &task; }
  const std::uint16_t* IdentWordPtr() override { return &ident; }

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
                    std::uint8_t columns, std::uint16_t rows, std::uint8_t left, std::uint8_t top, std::uint8_t right,
                    std::uint8_t bottom, std::string_view title) override {
    log.push_back("DefineWindow " + std::string(title));
    env::WindowRecord* record = *handleVar;
    record->columns = columns;
    record->rows = rows;
    record->flags = static_cast<std::uint8_t>(record->flags | 0x80);  // a bit of the module's own
    DefinedWindow w{handleVar, record, style, option, columns, left, top, right, bottom, rows, cellBuffer,
                    std::string(title), lockDepth, pc::CurrentProgram().pspSegment};
    windows.push_back(w);
    defined.push_back(w);
  }
  void OpenWindow(env::WindowHandle) override { log.push_back("OpenWindow"); }
  void CloseWindow(env::WindowHandle w) override {
    log.push_back("CloseWindow");
    for (std::size_t i = 0; i < windows.size(); ++i) {
      if (windows[i].record == w) {
        Discard(i);
        return;
      }
    }
  }
  void ActivateWindow(env::WindowHandle) override {}
  void DeactivateWindow(env::WindowHandle) override {}
  void WriteAt(env::WindowHandle, std::uint16_t column, std::uint16_t row, std::string_view text) override {
    log.push_back("WriteAt " + std::to_string(column) + "," + std::to_string(row) + " " + std::string(text));
  }
  void GotoAt(env::WindowHandle, std::uint16_t column, std::uint16_t row) override {
    log.push_back("GotoAt " + std::to_string(column) + "," + std::to_string(row));
  }
  void ClearWindow(env::WindowHandle) override { log.push_back("ClearWindow"); }
  void SetWindowTitle(env::WindowHandle, std::string_view) override {}
  void SetWindowFooter(env::WindowHandle, std::string_view footer) override { footers.emplace_back(footer); }
  std::string EditField(env::WindowHandle, std::uint16_t, std::uint16_t, std::uint16_t, std::string_view text,
                        std::string_view, pc::KeyText&) override {
    return std::string(text);
  }
  std::string EditFieldEx(env::WindowHandle, std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t,
                          std::string_view text, std::string_view, pc::KeyText&) override {
    return std::string(text);
  }
  void ChooseLine(env::WindowHandle, std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t,
                  std::uint16_t, std::int16_t&, pc::KeyText&) override {}
  void ChooseLineEx(env::WindowHandle, std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t,
                    std::uint16_t, std::int16_t&, pc::KeyText&) override {}
  bool AskYesNo(std::string_view) override { return false; }
  void ReleaseOwner(std::uint16_t psp) override {
    log.push_back("ReleaseOwner " + std::to_string(psp));
    for (std::size_t i = windows.size(); i-- > 0;) {
      if (windows[i].owner == psp) Discard(i);
    }
  }
  bool* ExpandedMemoryFlag() override { return &expandedMemory_; }
  bool* DosScreenFlag() override { return &dosScreen; }

  // The keyboard module.
  void SetBackgroundProc(env::BackgroundProc) override {}
  void GetBackgroundProc(env::BackgroundProc& proc) override { proc = nullptr; }
  void ReadKeyText(pc::KeyText& key) override {
    if (beforeKey) beforeKey();
    if (keys.empty()) throw std::runtime_error("the test scripted no more keys");
    key = keys.front();
    keys.pop_front();
    log.push_back("ReadKeyText");
  }
  void SetKeyMode(std::uint16_t) override {}

 private:
  // As the real module does: forget the window, then hand it to its owner.
  void Discard(std::size_t i) {
    const DefinedWindow w = windows[i];
    windows.erase(windows.begin() + static_cast<std::ptrdiff_t>(i));
    pc::Machine::Current().CallFarProc(w.record->disposeProc, w.handleVariable);
  }
  bool expandedMemory_ = false;
};

}  // namespace common::testing
