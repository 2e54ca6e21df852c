#pragma once
// What shows the screen and supplies the keys: a real terminal, or the
// headless front end of the tests. The environment composes the screen and
// hands it over; a front end never draws on its own.
#include <chrono>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/pc/counted_string.h"
#include "platform/screen/cell_screen.h"

namespace screen {

// Thrown when a key is awaited that will never come: a script that ran out,
// a key stream at its end. A test fails with it instead of hanging.
struct KeysExhausted : std::runtime_error {
  KeysExhausted() : std::runtime_error("no more keys") {}
  using std::runtime_error::runtime_error;
};

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;

  // Shows the screen; only what changed since the last call is redrawn.
  virtual void Present(const CellScreen& screen) = 0;

  // A key waits; nothing is taken.
  virtual bool KeyReady() = 0;
  // The waiting key, taken; nothing when none waits. Never waits.
  virtual std::optional<pc::KeyText> TakeKey() = 0;
  // Returns when a key waits or after at most tick: this is where a waiting
  // program gives up the processor. May throw KeysExhausted.
  virtual void WaitForInput(std::chrono::milliseconds tick) = 0;
  // The same, and also returns as soon as one of alsoWake is readable.
  // A front end that cannot watch them waits as above.
  virtual void WaitForInput(std::chrono::milliseconds tick, const std::vector<int>& alsoWake) {
    (void)alsoWake;
    WaitForInput(tick);
  }
  // No key will ever come again.
  virtual bool InputEnded() = 0;

  // The PC's beep.
  virtual void Bell() = 0;
};

}  // namespace screen
