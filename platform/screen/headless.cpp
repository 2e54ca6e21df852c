/*
 * Stands in for a terminal: keys come from a script or a file descriptor, and the last screen
 * presented is kept to be read back as text. Script steps go before the stream, and an empty step
 * stands for a moment without a key. Waits with neither source add up as idle time until a limit,
 * where KeysExhausted is thrown; taking a key starts the sum again.
 */
#include "platform/screen/headless.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/text/cp437.h"

namespace screen {

HeadlessFrontEnd::HeadlessFrontEnd() = default;

void HeadlessFrontEnd::PushKey(const pc::KeyText& key) { script_.push_back(key); }

void HeadlessFrontEnd::PushKeys(const std::vector<pc::KeyText>& keys) {
  for (const pc::KeyText& key : keys) script_.push_back(key);
}

void HeadlessFrontEnd::PushScript(std::string_view script) {
  for (const ScriptStep& step : ParseKeyScript(script)) script_.push_back(step);
}

void HeadlessFrontEnd::PushText(std::string_view text) { PushKeys(TextKeys(text)); }

std::size_t HeadlessFrontEnd::KeysLeft() const {
  std::size_t keys = 0;
  // Idle steps hold no key and are not counted, nor are keys from the stream.
  for (const ScriptStep& step : script_) keys += step.has_value();
  return keys;
}

void HeadlessFrontEnd::ReadKeysFrom(int fd) {
  fd_ = fd;
  streamEnded_ = false;
}

// Rows count from 1 here and from 0 in CellScreen: Line(1) is its row 0.
std::string HeadlessFrontEnd::Line(int row) const { return shown_.RowText(row - 1); }

std::string HeadlessFrontEnd::Utf8Line(int row) const { return text::Cp437ToUtf8(Line(row)); }

std::string HeadlessFrontEnd::Text() const {
  std::string text;
  for (int row = 1; row <= shown_.Rows(); ++row) text += Line(row) + "\n";
  return text;
}

std::string HeadlessFrontEnd::Utf8Text() const {
  std::string text;
  for (int row = 1; row <= shown_.Rows(); ++row) text += Utf8Line(row) + "\n";
  return text;
}

void HeadlessFrontEnd::Present(const CellScreen& screen) {
  shown_ = screen;
  ++presents_;
  if (listener_) listener_(shown_);
}

// Reads at most one block and returns true only when a key is complete; bytes that make only part
// of one give false.
bool HeadlessFrontEnd::PollStream(std::chrono::milliseconds wait) {
  if (fd_ < 0 || streamEnded_) return false;
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
  char bytes[256];
  const ssize_t n = ::read(fd_, bytes, sizeof bytes);
  if (n <= 0) {
    streamEnded_ = true;
    decoder_.Finish();
    // Finish may leave a last key, so the end of the stream can still return true.
    return decoder_.HasKey();
  }
  decoder_.Feed(std::string_view(bytes, static_cast<std::size_t>(n)));
  return decoder_.HasKey();
}

bool HeadlessFrontEnd::KeyReady() {
  // An Idle step in front hides the keys behind it and the stream too, until a wait removes it.
  if (!script_.empty()) return script_.front().has_value();
  if (decoder_.HasKey()) return true;
  return PollStream(std::chrono::milliseconds(0));
}

std::optional<pc::KeyText> HeadlessFrontEnd::TakeKey() {
  if (!KeyReady()) return std::nullopt;
  idle_ = std::chrono::milliseconds(0);
  if (!script_.empty()) {
    // KeyReady has just confirmed that the front step holds a key.
    const pc::KeyText key = *script_.front();
    script_.pop_front();
    return key;
  }
  return decoder_.Next();
}

void HeadlessFrontEnd::WaitForInput(std::chrono::milliseconds tick) {
  if (!script_.empty()) {
    // An Idle step is used up by the wait it keeps empty.
    if (!script_.front()) script_.pop_front();
    return;
  }
  if (decoder_.HasKey()) return;
  if (fd_ >= 0 && !streamEnded_) {
    PollStream(tick);
    return;
  }
  // Only waits without script or open stream get here, so a program waiting for good fails instead
  // of hanging.
  if (idle_ >= idleLimit_) throw KeysExhausted("the scripted keys ran out while a program waited");
  const auto nap = std::min(tick, idleTick_);
  std::this_thread::sleep_for(nap);
  // Counting at least 1 ms lets waits with a tick of 0 reach the limit as well.
  idle_ += std::max(nap, std::chrono::milliseconds(1));
}

// Like the wait above, but a readable descriptor of alsoWake ends it early.
void HeadlessFrontEnd::WaitForInput(std::chrono::milliseconds tick, const std::vector<int>& alsoWake) {
  const bool fromStream = fd_ >= 0 && !streamEnded_;
  // With a key at hand the plain wait returns at once; with nothing extra to watch it does the
  // whole job.
  if (alsoWake.empty() || decoder_.HasKey() || (!script_.empty() && script_.front())) return WaitForInput(tick);
  std::vector<pollfd> watch;
  for (int fd : alsoWake) watch.push_back({fd, POLLIN, 0});
  if (!script_.empty()) {
    // An Idle step: a wait without a key, for the idle tick at most.
    script_.pop_front();
    ::poll(watch.data(), watch.size(), static_cast<int>(idleTick_.count()));
    return;
  }
  // Past the limit the plain wait throws.
  if (!fromStream && idle_ >= idleLimit_) return WaitForInput(tick);
  watch.clear();
  // The stream must come first, as watch[0] is read as its entry below.
  if (fromStream) watch.push_back({fd_, POLLIN, 0});
  for (int fd : alsoWake) watch.push_back({fd, POLLIN, 0});
  const auto wait = fromStream ? tick : std::min(tick, idleTick_);
  const auto start = std::chrono::steady_clock::now();
  ::poll(watch.data(), watch.size(), static_cast<int>(wait.count()));
  if (fromStream) {
    if (watch[0].revents != 0) PollStream(std::chrono::milliseconds(0));
    return;
  }
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  // An early wake is charged only the time that passed, but at least 1 ms.
  idle_ += std::max(waited, std::chrono::milliseconds(1));
}

bool HeadlessFrontEnd::InputEnded() {
  // A remaining Idle step also counts as input still to come.
  if (!script_.empty() || decoder_.HasKey()) return false;
  return fd_ < 0 || streamEnded_;
}

}  // namespace screen
