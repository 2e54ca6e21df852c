#pragma once
// The front end without a terminal. In tests it takes scripted keys and
// keeps the screen as text; for the host it can take its keys from a byte
// stream instead (see key_stream.h for the format).
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen/front_end.h"
#include "platform/screen/key_names.h"
#include "platform/screen/key_stream.h"

namespace screen {

class HeadlessFrontEnd : public FrontEnd {
 public:
  HeadlessFrontEnd();

  // Scripted keys, in order after those already pushed.
  void PushKey(const pc::KeyText& key);
  void PushKeys(const std::vector<pc::KeyText>& keys);
  // A script as key_names.h reads it: "Down Down Enter y", "\"hello\" Enter".
  // An Idle step leaves the next wait without a key, so that a program
  // polling for a key sees none once.
  void PushScript(std::string_view script);
  // Each character of a text as a key.
  void PushText(std::string_view text);
  std::size_t KeysLeft() const;
  // Keys and Idle steps.
  std::size_t StepsLeft() const { return script_.size(); }

  // Keys come from this file descriptor from now on (after any scripted
  // ones); it is read without blocking longer than a wait's tick.
  void ReadKeysFrom(int fd);

  // A wait with no scripted key left sleeps for the idle tick; once waits
  // without a key add up to the idle limit, the wait throws KeysExhausted.
  // The limit does not apply to a key stream, which may be slow.
  void SetIdleTick(std::chrono::milliseconds tick) { idleTick_ = tick; }
  void SetIdleLimit(std::chrono::milliseconds limit) { idleLimit_ = limit; }

  // The screen as last presented.
  const CellScreen& Screen() const { return shown_; }
  // Row 1..25 in CP437 bytes or UTF-8, trailing blanks kept.
  std::string Line(int row) const;
  std::string Utf8Line(int row) const;
  // All rows, each ended by "\n".
  std::string Text() const;
  std::string Utf8Text() const;
  int PresentCount() const { return presents_; }
  int BellCount() const { return bells_; }
  // Called after each present, e.g. for a host that dumps the screen.
  void OnPresent(std::function<void(const CellScreen&)> listener) { listener_ = std::move(listener); }

  void Present(const CellScreen& screen) override;
  bool KeyReady() override;
  std::optional<pc::KeyText> TakeKey() override;
  void WaitForInput(std::chrono::milliseconds tick) override;
  void WaitForInput(std::chrono::milliseconds tick, const std::vector<int>& alsoWake) override;
  bool InputEnded() override;
  void Bell() override { ++bells_; }

 private:
  bool PollStream(std::chrono::milliseconds wait);

  std::deque<ScriptStep> script_;
  int fd_ = -1;
  bool streamEnded_ = false;
  KeyStreamDecoder decoder_;
  std::chrono::milliseconds idleTick_{1};
  std::chrono::milliseconds idleLimit_{5000};
  std::chrono::milliseconds idle_{0};
  CellScreen shown_;
  int presents_ = 0;
  int bells_ = 0;
  std::function<void(const CellScreen&)> listener_;
};

}  // namespace screen
