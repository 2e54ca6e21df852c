// Held boxes: a box waiting for a key inside an outside call, kept on the
// screen as the environment's own while the call goes on.
#include <algorithm>

#include "platform/env/display.h"
#include "platform/env/windows_module.h"

namespace env {

bool WindowsModule::HoldTopWindow() {
  DropOrphans();
  const auto top = std::find_if(stack_.rbegin(), stack_.rend(), [](const std::unique_ptr<Window>& w) { return w->open; });
  if (top == stack_.rend()) return false;
  auto copy = std::make_unique<Window>(**top);
  if (const std::uint8_t* cells = Cells(**top)) copy->ownCells.assign(cells, cells + CellCount(**top) * 2);
  // Nobody's any more: no record, no owner, no dispose when it goes.
  copy->record = nullptr;
  copy->handleCopy = nullptr;
  copy->owner = nullptr;
  copy->ownerPsp = 0;
  copy->cellBuffer = 0;
  copy->editing = false;
  held_.push_back(std::move(copy));
  return true;
}

bool WindowsModule::DismissHeldWindow() {
  if (held_.empty() || display_.DosShown()) return false;
  held_.pop_front();
  return true;
}

}  // namespace env
