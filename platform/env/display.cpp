#include "platform/env/display.h"

#include "platform/env/dos_screen.h"
#include "platform/env/windows_module.h"

namespace env {

void Display::Compose() {
  if (dosShown_ || !windows_) {
    if (dos_) composed_ = dos_->Screen();
  } else {
    windows_->Compose(composed_);
  }
  composed_.cursor.shape = cursor_.Shape();
  if (cursor_.Hidden()) composed_.cursor.visible = false;
}

void Display::Present() {
  Compose();
  if (presentedOnce_ && composed_ == presented_) return;
  presented_ = composed_;
  presentedOnce_ = true;
  frontEnd_.Present(presented_);
}

}  // namespace env
