#include "platform/env/keyboard_module.h"

#include "platform/env/display.h"
#include "platform/env/service_table.h"

namespace env {

namespace {

// Clears a flag on every way out, exceptions included.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

// One outside call in progress, for its whole run, exceptions included.
class OutsideCallScope {
 public:
  OutsideCallScope(int& depth, bool& inChain) : depth_(depth), inChain_(inChain), wasInChain_(inChain) {
    ++depth_;
    inChain_ = false;
  }
  ~OutsideCallScope() {
    inChain_ = wasInChain_;
    --depth_;
  }
  OutsideCallScope(const OutsideCallScope&) = delete;
  OutsideCallScope& operator=(const OutsideCallScope&) = delete;

 private:
  int& depth_;
  bool& inChain_;
  bool wasInChain_;
};

}  // namespace

std::uint16_t BiosKeyWord(const KeyText& key) {
  const auto first = static_cast<std::uint8_t>(key.At(1));
  const auto second = static_cast<std::uint8_t>(key.At(2));
  if (first == pc::kExtended && second == 0) return bios::KeyWord(1, 27);  // Esc
  if (first == pc::kExtended) return bios::KeyWord(second, 0);
  return bios::KeyWord(0, first);
}

KeyboardModule::KeyboardModule(Display& display, ServiceTable& services, std::chrono::milliseconds tick)
    : display_(display), services_(services), tick_(tick) {
  own_ = [this] { OwnBackground(); };
  head_ = own_;
}

void KeyboardModule::SetBackgroundProc(BackgroundProc proc) { head_ = proc ? std::move(proc) : own_; }

void KeyboardModule::GetBackgroundProc(BackgroundProc& proc) { proc = head_; }

void KeyboardModule::OwnBackground() {
  display_.Present();
  // Locks taken inside an outside call are that call's own: a hand-over
  // whose error box waits for a key does not keep the next caller waiting.
  if (outside_ && outsideDepth_ < kMaxOutsideDepth && (outsideDepth_ > 0 || services_.SwitchLockDepth() == 0)) {
    // An outside call is no background procedure: the chain above has done
    // its work, so a key wait inside the call (a hand-over's error box)
    // runs the chain, the monitor's poll among it, like any other.
    const OutsideCallScope call(outsideDepth_, inChain_);
    outside_();
    display_.Present();
  }
  if (peeked_) return;
  // Outside callers are served as they come, not at the next tick.
  if (outsideDescriptors_)
    display_.FrontEnd().WaitForInput(tick_, outsideDescriptors_());
  else
    display_.FrontEnd().WaitForInput(tick_);
}

void KeyboardModule::RunChain() {
  if (inChain_) {
    // A key wait inside a background procedure (an error box of a poll):
    // the chain is not entered twice, and outside programs wait.
    display_.Present();
    if (!peeked_) display_.FrontEnd().WaitForInput(tick_);
    return;
  }
  FlagScope chain(inChain_);
  const BackgroundProc head = head_;  // the chain may replace itself meanwhile
  head();
}

std::optional<KeyText> KeyboardModule::FrontKey() {
  std::optional<KeyText> key = display_.FrontEnd().TakeKey();
  if (!key) return key;
  ++keysTaken_;
  if (outsideDepth_ == 0 && keyTaker_ && keyTaker_()) {
    display_.Present();
    return std::nullopt;
  }
  return key;
}

std::optional<KeyText> KeyboardModule::TakeKey() {
  if (peeked_) {
    const KeyText key = *peeked_;
    peeked_.reset();
    return key;
  }
  return FrontKey();
}

void KeyboardModule::ReadKeyText(KeyText& key) {
  screen::FrontEnd& front = display_.FrontEnd();
  if (outsideDepth_ > 0 && outsideWaits_ && outsideWaits_()) {
    key = pc::kEnter;
    return;
  }
  for (;;) {
    if (interrupt_ && !inInterrupt_) {
      FlagScope checking(inInterrupt_);
      interrupt_();
    }
    display_.Present();
    RunChain();
    display_.Present();
    if (std::optional<KeyText> taken = TakeKey()) {
      key = *taken;
      return;
    }
    if (front.InputEnded()) throw screen::KeysExhausted();
  }
}

std::optional<std::uint16_t> KeyboardModule::PeekKey() {
  display_.Present();
  if (!peeked_) peeked_ = FrontKey();
  if (!peeked_) return std::nullopt;
  return BiosKeyWord(*peeked_);
}

std::uint16_t KeyboardModule::ReadKey() {
  KeyText key;
  ReadKeyText(key);
  return BiosKeyWord(key);
}

}  // namespace env
