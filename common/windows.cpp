/*
 * Builds windows from heap blocks and takes them apart again, with separate bookkeeping for each
 * program. MakeWindow gets a record and a cell buffer, publishes the buffer under a far address,
 * notes the record in the store and has the windows module define and clear the window. The
 * published dispose procedure later leads to FreeWindow, which accepts only records still in the
 * store. EndWindows comes last and withdraws what is still published.
 */
#include "common/windows.h"

#include <algorithm>
#include <new>
#include <string>
#include <unordered_set>

#include "common/environment.h"
#include "platform/pc/machine.h"
#include "platform/rtl/system.h"

namespace common {

namespace {

struct WindowStore {
  pc::FarPtr disposeProc = 0;
  // Records this program made and has not freed: the dispose procedure
  // frees nothing else, so a stray or repeated call cannot corrupt the heap.
  std::unordered_set<env::WindowRecord*> records;
};

WindowStore& Store() { return pc::CurrentProgram().State<WindowStore>(); }

pc::FarSpace& Far() { return pc::Machine::Current().Far(); }

// Two bytes a cell: the editor's 80 x 24 area takes 3840. The product is cut to 16 bits.
std::uint16_t CellBufferSize(std::uint8_t columns, std::uint16_t rows) {
  return static_cast<std::uint16_t>(columns * rows * 2);
}

// The windows module calls the dispose procedure from whatever program runs
// then; it switches to the owner's data first.
pc::FarPtr DisposeProc() {
  WindowStore& store = Store();
  // Published for the first window and reused by later ones, until EndWindows sets it back to 0.
  if (store.disposeProc == 0) {
    pc::ProgramContext* owner = &OwnProgram();
    store.disposeProc = Far().PublishProc([owner](void* handleVariable) {
      pc::ProgramScope scope(*owner);
      FreeWindow(handleVariable);
    });
  }
  return store.disposeProc;
}

void ReportNoWindow(std::string_view title, std::size_t asked) {
  rtl::WriteLn("Error defining window: " + std::string(title));
  rtl::WriteLn("Asked: " + std::to_string(asked));
  rtl::WriteLn("Max  : " + std::to_string(rtl::MaxAvail()) + "," + std::to_string(rtl::MemAvail()) + "\a\a");
}

}  // namespace

void MakeWindow(env::WindowHandle& handle, const WindowLayout& layout) { MakeWindow(handle, layout, layout.title); }

void MakeWindow(env::WindowHandle& handle, const WindowLayout& layout, std::string_view title) {
  const std::string titleText(title.substr(0, std::min<std::size_t>(title.size(), 255)));
  void* block = rtl::GetMem(sizeof(env::WindowRecord));
  auto* record = static_cast<env::WindowRecord*>(block);
  // Set before the check, so a failed GetMem leaves the caller an empty handle.
  handle = record;
  if (!block) {
    // Not even the record: told the same way as a missing cell buffer.
    ReportNoWindow(titleText, sizeof(env::WindowRecord));
    rtl::ReadLn();
    return;
  }
  env::EnvServiceTable& table = Env();
  // Each path from here on must unlock again; the failed one does so before ReadLn waits for the
  // user.
  table.LockSwitching();
  record = new (block) env::WindowRecord{};  // all zero
  const std::uint16_t size = CellBufferSize(layout.textArea.columns, layout.textArea.rows);
  // A size of 0 takes the same way out as a full heap.
  void* buffer = size ? rtl::GetMem(size) : nullptr;
  if (!buffer) {
    ReportNoWindow(titleText, size);
    rtl::FreeMem(record, sizeof(env::WindowRecord));
    handle = nullptr;
    table.UnlockSwitching();
    rtl::ReadLn();
    return;
  }
  record->cellBuffer = Far().PublishObject(buffer);
  Store().records.insert(record);
  Windows().DefineWindow(&handle, layout.style, layout.option, record->cellBuffer, layout.textArea, layout.rect,
                         titleText);
  record->flags = static_cast<std::uint8_t>(record->flags | env::kWindowDefined);
  record->disposeProc = DisposeProc();
  table.UnlockSwitching();
  Windows().ClearWindow(handle);
}

void FreeWindow(void* handleVariable) {
  auto* variable = static_cast<env::WindowHandle*>(handleVariable);
  if (!variable) return;
  env::WindowRecord* record = *variable;
  WindowStore& store = Store();
  // The lookup compares the pointer alone and comes before the record is read, as a repeated call
  // may bring one already freed.
  if (!store.records.erase(record)) return;
  if (record->flags & env::kWindowDefined) {
    const pc::FarPtr address = record->cellBuffer;
    void* buffer = Far().Object(address);
    Far().Withdraw(address);
    // The size is worked out again, so the record's columns and rows must still be those the
    // buffer was asked for with.
    if (buffer) rtl::FreeMem(buffer, CellBufferSize(record->columns, record->rows));
  }
  rtl::FreeMem(record, sizeof(env::WindowRecord));
}

void EndWindows() {
  WindowStore& store = Store();
  // Only addresses are withdrawn; the memory itself is not freed here.
  for (env::WindowRecord* record : store.records) Far().Withdraw(record->cellBuffer);
  store.records.clear();
  if (store.disposeProc != 0) Far().Withdraw(store.disposeProc);
  store.disposeProc = 0;
}

}  // namespace common
