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

#include "platform/env/places.h"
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
  virtual bool ModulePresent(std::uint16_t module) = 0;                               // +6
  virtual void GetModule(std::uint16_t module, ModuleInterface& moduleInterface) = 0;  // +14
  // +18: a later entry of the same name replaces the earlier one.
  virtual void RegisterEntry(std::string_view name, EntryProc procedure) = 0;
  virtual bool EntryPresent(std::string_view name) = 0;                    // +22
  virtual void GetEntry(std::string_view name, EntryProc& procedure) = 0;  // +30: empty when missing
  virtual void LockSwitching() = 0;                                        // +34
  virtual void UnlockSwitching() = 0;                                      // +38
  virtual const TaskRecord* CurrentTaskPtr() = 0;                          // +54
  virtual const std::uint16_t* IdentWordPtr() = 0;                         // +62
};

// Columns and rows are 1-based places of the window's text area (places.h);
// every operation on an empty or unknown window does nothing, and the
// interactive ones end at once with Esc.
class WindowOps {
 public:
  virtual ~WindowOps() = default;
  virtual void EnterWindowScreen() = 0;  // +4
  virtual void LeaveWindowScreen() = 0;  // +8
  // +12: handleVariable holds the record's address already; the module
  // fills the record's columns and rows from textArea and keeps
  // handleVariable to hand to the dispose procedure. rect is the window's
  // place on the screen, frame included.
  virtual void DefineWindow(WindowHandle* handleVariable, std::uint8_t style, std::uint8_t option,
                            pc::FarPtr cellBuffer, TextArea textArea, Rect rect, std::string_view title) = 0;
  virtual void OpenWindow(WindowHandle window) = 0;        // +16
  virtual void CloseWindow(WindowHandle window) = 0;       // +20: closes and discards
  virtual void ActivateWindow(WindowHandle window) = 0;    // +36
  virtual void DeactivateWindow(WindowHandle window) = 0;  // +40
  // +52: text from the place on, cut at the text area's right edge; the
  // cursor stays.
  virtual void WriteAt(WindowHandle window, Column column, Row row, std::string_view text) = 0;
  // +56: a place outside the text area is taken to its nearest cell.
  virtual void GotoAt(WindowHandle window, Column column, Row row) = 0;
  virtual void ClearWindow(WindowHandle window) = 0;                                // +60
  virtual void SetWindowTitle(WindowHandle window, std::string_view title) = 0;    // +84
  virtual void SetWindowFooter(WindowHandle window, std::string_view footer) = 0;  // +92
  // +108: edits text in a field of width cells from column,row, showing pad
  // repeated after the text; returns the edited text (the text as given
  // after Esc) and leaves the key that ended the edit in key.
  virtual std::string EditField(WindowHandle window, Column column, Row row, std::uint16_t width,
                                std::string_view text, std::string_view pad, KeyText& key) = 0;
  // +112: as EditField, the text growing to maxLength characters.
  virtual std::string EditFieldEx(WindowHandle window, Column column, Row row, std::uint16_t width,
                                  std::uint16_t maxLength, std::string_view text, std::string_view pad,
                                  KeyText& key) = 0;
  // +124: a highlight bar over count items in a column; item k's bar covers
  // width x height cells from column, row + k * rowStep. item is 0-based: on
  // entry the first highlight, on return the chosen one; key is the key that
  // ended the choice.
  virtual void ChooseLine(WindowHandle window, Column column, Row row, std::uint16_t width, std::uint16_t count,
                          std::uint16_t rowStep, std::uint16_t height, std::int16_t& item, KeyText& key) = 0;
  // +128: items in a row, inside the span columns from column on: one starts
  // every columnStep columns (0: every width), each bar width x height cells
  // and never past the span.
  virtual void ChooseLineEx(WindowHandle window, Column column, Row row, std::uint16_t span, std::uint16_t width,
                            std::uint16_t columnStep, std::uint16_t height, std::int16_t& item, KeyText& key) = 0;
  virtual bool AskYesNo(std::string_view question) = 0;    // +132
  virtual void ReleaseOwner(std::uint16_t pspSegment) = 0;  // +144
  virtual bool* ExpandedMemoryFlag() = 0;                   // +228
  virtual bool* DosScreenFlag() = 0;                        // +232
};

using BackgroundProc = std::function<void()>;

class KeyboardOps {
 public:
  virtual ~KeyboardOps() = default;
  virtual void SetBackgroundProc(BackgroundProc procedure) = 0;   // +80: the new head of the chain
  virtual void GetBackgroundProc(BackgroundProc& procedure) = 0;  // +84
  virtual void ReadKeyText(KeyText& key) = 0;                     // +88: waits, running the background
  virtual void SetKeyMode(std::uint16_t mode) = 0;                // +92
};

}  // namespace env
