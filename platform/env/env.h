#pragma once
// What the programs see of the RIXO environment: the service table (its far
// address is in interrupt vector 0FEh), windows module 2 and keyboard
// module 8. The names and meanings are the environment's binary interface;
// the C++ interfaces replace its table of far-procedure offsets.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env/window_record.h"
#include "platform/pc/counted_string.h"
#include "platform/pc/memory.h"

namespace env {

using pc::KeyText;

inline constexpr std::uint8_t kServiceVector = 0xFE;
inline constexpr std::uint16_t kWindowsModule = 2;
inline constexpr std::uint16_t kKeyboardModule = 8;
inline constexpr std::uint16_t kEnvironmentModule = 0x8000;
inline constexpr std::uint16_t kLiveIdent = 0x8000;

// A module's interface block: the far pointer at offset 4 is its table.
struct ModuleInterface {
  std::uint16_t module = 0;
  std::uint16_t version = 0;
  void* table = nullptr;  // WindowOps*, KeyboardOps* or EnvServiceTable*; nil if unavailable
};

// A named entry: a far procedure taking the caller's texts (the monitor's
// TIVORA entry takes a document name and a destination; INITFAX takes none).
using EntryArgs = std::vector<pc::CountedString<255>>;
using EntryProc = std::function<void(const EntryArgs&)>;

// The current task's record: its name is the CountedString at offset 72.
struct TaskRecord {
  std::uint8_t state[72];
  pc::CountedString<31> name;
};
static_assert(sizeof(TaskRecord) == 104);

class EnvServiceTable {
 public:
  virtual ~EnvServiceTable() = default;
  virtual bool ModulePresent(std::uint16_t module) = 0;                  // +6
  virtual void GetModule(std::uint16_t module, ModuleInterface& iface) = 0;  // +14
  virtual void RegisterEntry(std::string_view name, EntryProc proc) = 0;  // +18
  virtual bool EntryPresent(std::string_view name) = 0;                  // +22
  virtual void GetEntry(std::string_view name, EntryProc& proc) = 0;     // +30
  virtual void LockSwitching() = 0;                                      // +34
  virtual void UnlockSwitching() = 0;                                    // +38
  virtual const TaskRecord* CurrentTaskPtr() = 0;                        // +54
  virtual const std::uint16_t* IdentWordPtr() = 0;                       // +62
};

class WindowOps {
 public:
  virtual ~WindowOps() = default;
  virtual void EnterWindowScreen() = 0;  // +4
  virtual void LeaveWindowScreen() = 0;  // +8
  // +12: handleVar holds the record's address already; the module fills
  // columns and rows and keeps handleVar to hand to the dispose procedure.
  virtual void DefineWindow(WindowHandle* handleVar, std::uint8_t style, std::uint8_t option, pc::FarPtr cellBuffer,
                            std::uint8_t columns, std::uint16_t rows, std::uint8_t left, std::uint8_t top,
                            std::uint8_t right, std::uint8_t bottom, std::string_view title) = 0;
  virtual void OpenWindow(WindowHandle w) = 0;        // +16
  virtual void CloseWindow(WindowHandle w) = 0;       // +20: closes and discards
  virtual void ActivateWindow(WindowHandle w) = 0;    // +36
  virtual void DeactivateWindow(WindowHandle w) = 0;  // +40
  virtual void WriteAt(WindowHandle w, std::uint16_t column, std::uint16_t row, std::string_view text) = 0;  // +52
  virtual void GotoAt(WindowHandle w, std::uint16_t column, std::uint16_t row) = 0;                         // +56
  virtual void ClearWindow(WindowHandle w) = 0;                                                              // +60
  virtual void SetWindowTitle(WindowHandle w, std::string_view title) = 0;                                   // +84
  virtual void SetWindowFooter(WindowHandle w, std::string_view footer) = 0;                                 // +92
  // +108: edits text in a field of width cells at column,row; returns the
  // edited text and leaves the key that ended the edit in key.
  virtual std::string EditField(WindowHandle w, std::uint16_t column, std::uint16_t row, std::uint16_t width,
                                std::string_view text, std::string_view pad, KeyText& key) = 0;
  // +112: as EditField, with the field's maximum length after the width.
  virtual std::string EditFieldEx(WindowHandle w, std::uint16_t column, std::uint16_t row, std::uint16_t width,
                                  std::uint16_t maxLength, std::string_view text, std::string_view pad,
                                  KeyText& key) = 0;
  // +124 / +128: six layout values, then the 0-based highlighted item.
  virtual void ChooseLine(WindowHandle w, std::uint16_t v1, std::uint16_t v2, std::uint16_t v3, std::uint16_t v4,
                          std::uint16_t v5, std::uint16_t v6, std::int16_t& index, KeyText& key) = 0;
  virtual void ChooseLineEx(WindowHandle w, std::uint16_t v1, std::uint16_t v2, std::uint16_t v3, std::uint16_t v4,
                            std::uint16_t v5, std::uint16_t v6, std::int16_t& index, KeyText& key) = 0;
  virtual bool AskYesNo(std::string_view question) = 0;    // +132
  virtual void ReleaseOwner(std::uint16_t pspSegment) = 0;  // +144
  virtual bool* ExpandedMemoryFlag() = 0;                   // +228
  virtual bool* DosScreenFlag() = 0;                        // +232
};

using BackgroundProc = std::function<void()>;

class KeyboardOps {
 public:
  virtual ~KeyboardOps() = default;
  virtual void SetBackgroundProc(BackgroundProc proc) = 0;   // +80
  virtual void GetBackgroundProc(BackgroundProc& proc) = 0;  // +84
  virtual void ReadKeyText(KeyText& key) = 0;                // +88: waits, running the background
  virtual void SetKeyMode(std::uint16_t mode) = 0;           // +92
};

}  // namespace env
