#pragma once
// Keyboard module 8: key texts from the front end, and the background
// procedure chain that runs while a program waits for a key. It is also the
// BIOS's key source, so INT 16h sees the same keys.
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "platform/bios/keyboard.h"
#include "platform/env/env.h"

namespace env {

class Display;
class ServiceTable;

class KeyboardModule : public KeyboardOps, public bios::KeySource {
 public:
  KeyboardModule(Display& display, ServiceTable& services, std::chrono::milliseconds tick);

  // An empty procedure puts the environment's own back at the head.
  void SetBackgroundProc(BackgroundProc proc) override;
  void GetBackgroundProc(BackgroundProc& proc) override;
  // Presents the screen, runs the background chain at least once, and
  // returns the first key; throws screen::KeysExhausted when none can come.
  void ReadKeyText(KeyText& key) override;
  void SetKeyMode(std::uint16_t mode) override { keyMode_ = mode; }
  std::uint16_t KeyMode() const { return keyMode_; }

  std::optional<std::uint16_t> PeekKey() override;
  std::uint16_t ReadKey() override;

  void SetOutsideService(std::function<void()> service, std::function<std::vector<int>()> descriptors) {
    outside_ = std::move(service);
    outsideDescriptors_ = std::move(descriptors);
  }
  // Run when a key wait begins inside an outside call; when it gives true
  // the wait ends at once, as if Enter had been pressed. Gives back the one
  // before.
  std::function<bool()> SetOutsideWaitHook(std::function<bool()> hook) {
    std::swap(hook, outsideWaits_);
    return hook;
  }
  // Offered every key that comes outside an outside call; true when it took
  // the key (a held box went with it), which the program then never sees.
  void SetKeyTaker(std::function<bool()> taker) { keyTaker_ = std::move(taker); }

  // Outside calls nest (one waiting for a key lets the next in) to this depth.
  static constexpr int kMaxOutsideDepth = 16;

  // Run at each pass of a key wait (not within itself): where the host
  // answers an interrupt from the terminal (Ctrl-C).
  void SetInterruptCheck(std::function<void()> check) { interrupt_ = std::move(check); }

  // How many keys have come from the front end so far.
  std::uint64_t KeysTaken() const { return keysTaken_; }

  // The environment's own background procedure, the chain's last link:
  // serves outside programs unless switching is locked, then gives up the
  // processor until a key comes or the tick has passed.
  void OwnBackground();

 private:
  void RunChain();
  std::optional<KeyText> TakeKey();
  // A key from the front end that no held box takes.
  std::optional<KeyText> FrontKey();

  Display& display_;
  ServiceTable& services_;
  std::chrono::milliseconds tick_;
  BackgroundProc own_;
  BackgroundProc head_;
  std::function<void()> outside_;
  std::function<std::vector<int>()> outsideDescriptors_;
  std::function<bool()> outsideWaits_;
  std::function<bool()> keyTaker_;
  int outsideDepth_ = 0;  // outside calls in progress, one inside another
  std::optional<KeyText> peeked_;
  std::uint16_t keyMode_ = 0;
  std::uint64_t keysTaken_ = 0;
  std::function<void()> interrupt_;
  bool inInterrupt_ = false;
  bool inChain_ = false;
};

// A key text as the BIOS key word: scan code high, character low.
std::uint16_t BiosKeyWord(const KeyText& key);

}  // namespace env
