#pragma once
// Pieces for stand-ins of the RIXO environment: window and keyboard
// operations that accept everything and do nothing, a service table that
// offers the stand-in itself as each module, and the module's way of
// discarding a window. A stand-in overrides only what it records.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env/env.h"
#include "platform/pc/machine.h"

namespace support {

// Fields come back as they went in; no choice is ever made.
class InertWindows : public env::WindowOps {
 public:
  bool dosScreen = false;
  bool expandedMemory = false;

  void EnterWindowScreen() override {}
  void LeaveWindowScreen() override {}
  void DefineWindow(env::WindowHandle*, std::uint8_t, std::uint8_t, pc::FarPtr, env::TextArea, env::Rect,
                    std::string_view) override {}
  void OpenWindow(env::WindowHandle) override {}
  void CloseWindow(env::WindowHandle) override {}
  void ActivateWindow(env::WindowHandle) override {}
  void DeactivateWindow(env::WindowHandle) override {}
  void WriteAt(env::WindowHandle, env::Column, env::Row, std::string_view) override {}
  void GotoAt(env::WindowHandle, env::Column, env::Row) override {}
  void ClearWindow(env::WindowHandle) override {}
  void SetWindowTitle(env::WindowHandle, std::string_view) override {}
  void SetWindowFooter(env::WindowHandle, std::string_view) override {}
  std::string EditField(env::WindowHandle, env::Column, env::Row, std::uint16_t, std::string_view text,
                        std::string_view, pc::KeyText&) override {
    return std::string(text);
  }
  std::string EditFieldEx(env::WindowHandle, env::Column, env::Row, std::uint16_t, std::uint16_t,
                          std::string_view text, std::string_view, pc::KeyText&) override {
    return std::string(text);
  }
  void ChooseLine(env::WindowHandle, env::Column, env::Row, std::uint16_t, std::uint16_t, std::uint16_t,
                  std::uint16_t, std::int16_t&, pc::KeyText&) override {}
  void ChooseLineEx(env::WindowHandle, env::Column, env::Row, std::uint16_t, std::uint16_t, std::uint16_t,
                    std::uint16_t, std::int16_t&, pc::KeyText&) override {}
  bool AskYesNo(std::string_view) override { return false; }
  void ReleaseOwner(std::uint16_t) override {}
  bool* ExpandedMemoryFlag() override { return &expandedMemory; }
  bool* DosScreenFlag() override { return &dosScreen; }
};

// Where the keys come from is the stand-in's own business.
class InertKeyboard : public env::KeyboardOps {
 public:
  void SetBackgroundProc(env::BackgroundProc) override {}
  void GetBackgroundProc(env::BackgroundProc& proc) override { proc = nullptr; }
  void SetKeyMode(std::uint16_t) override {}
};

// Published in vector 0FEh like the real module.
class EnvironmentStandIn : public env::EnvServiceTable, public InertWindows, public InertKeyboard {
 public:
  bool keyboardPresent = true, windowsPresent = true, environmentTable = true;
  env::TaskRecord task{};
  std::uint16_t ident = env::kLiveIdent;

  void Install(pc::Machine& machine) {
    machine.SetVector(env::kServiceVector, machine.Far().PublishObject(static_cast<env::EnvServiceTable*>(this)));
  }

  bool ModulePresent(std::uint16_t module) override {
    return (module == env::kKeyboardModule && keyboardPresent) || (module == env::kWindowsModule && windowsPresent);
  }
  void GetModule(std::uint16_t module, env::ModuleInterface& iface) override {
    iface.module = module;
    iface.table = nullptr;
    if (module == env::kKeyboardModule && keyboardPresent) iface.table = static_cast<env::KeyboardOps*>(this);
    if (module == env::kWindowsModule && windowsPresent) iface.table = static_cast<env::WindowOps*>(this);
    if (module == env::kEnvironmentModule && environmentTable) iface.table = static_cast<env::EnvServiceTable*>(this);
  }
  void RegisterEntry(std::string_view, env::EntryProc) override {}
  bool EntryPresent(std::string_view) override { return false; }
  void GetEntry(std::string_view, env::EntryProc& proc) override { proc = nullptr; }
  void LockSwitching() override {}
  void UnlockSwitching() override {}
  const env::TaskRecord* CurrentTaskPtr() override { return &task; }
  const std::uint16_t* IdentWordPtr() override { return &ident; }
};

// As the real module does: forget the window, then hand it to its owner's
// dispose procedure. Window is the stand-in's own record of one, with
// handleVariable, record and owner.
template <class Window>
void DiscardWindow(std::vector<Window>& windows, std::size_t i) {
  const Window w = windows[i];
  windows.erase(windows.begin() + static_cast<std::ptrdiff_t>(i));
  pc::Machine::Current().CallFarProc(w.record->disposeProc, w.handleVariable);
}

template <class Window>
void DiscardWindow(std::vector<Window>& windows, env::WindowHandle handle) {
  for (std::size_t i = 0; i < windows.size(); ++i) {
    if (windows[i].record == handle) return DiscardWindow(windows, i);
  }
}

// The windows of a program that ends, newest first.
template <class Window>
void DiscardWindowsOf(std::vector<Window>& windows, std::uint16_t psp) {
  for (std::size_t i = windows.size(); i-- > 0;) {
    if (windows[i].owner == psp) DiscardWindow(windows, i);
  }
}

}  // namespace support
