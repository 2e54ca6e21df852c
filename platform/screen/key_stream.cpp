/*
 * Cuts a byte stream into keys, however the bytes are split between calls. Feed appends to
 * pending_ and Pump decodes from its front into keys_, from which Next takes them in order. An
 * unfinished key stays in pending_ untouched and is decoded again from its first byte when more
 * arrives. Finish settles what would otherwise wait for ever, such as a lone ESC or CR.
 */
#include "platform/screen/key_stream.h"

#include <cctype>

#include "platform/text/cp437.h"

namespace screen {

namespace {

using pc::ExtendedKey;
namespace scan = pc::scan;

constexpr char kEscByte = 27;

// The scan code of an Alt-letter, A to Z.
constexpr std::uint8_t kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                          49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// The final byte of ESC [ or ESC O with no number: arrows, Home, End, F1-F4.
std::optional<pc::KeyText> LetterFinal(char final, bool ctrl) {
  // Ctrl changes only Left and Right; with the other letters it is ignored.
  switch (final) {
    case 'A': return ExtendedKey(scan::Up);
    case 'B': return ExtendedKey(scan::Down);
    case 'C': return ExtendedKey(ctrl ? scan::CtrlRight : scan::Right);
    case 'D': return ExtendedKey(ctrl ? scan::CtrlLeft : scan::Left);
    case 'H': return ExtendedKey(scan::Home);
    case 'F': return ExtendedKey(scan::End);
    case 'P': return ExtendedKey(scan::F1);
    case 'Q': return ExtendedKey(scan::F2);
    case 'R': return ExtendedKey(scan::F3);
    case 'S': return ExtendedKey(scan::F4);
    default: return std::nullopt;
  }
}

// ESC [ n ~ and ESC [ n ; 5 ~.
std::optional<pc::KeyText> TildeFinal(int n, bool ctrl) {
  // Home and End each have two numbers, since terminals differ in which they send. The function
  // key numbers have a gap: 16 is not used, so F6 is 17.
  switch (n) {
    case 1: case 7: return ExtendedKey(scan::Home);
    case 4: case 8: return ExtendedKey(scan::End);
    case 2: return ExtendedKey(scan::Ins);
    case 3: return ExtendedKey(scan::Del);
    case 5: return ExtendedKey(ctrl ? scan::CtrlPgUp : scan::PgUp);
    case 6: return ExtendedKey(ctrl ? scan::CtrlPgDn : scan::PgDn);
    case 11: return ExtendedKey(scan::F1);
    case 12: return ExtendedKey(scan::F2);
    case 13: return ExtendedKey(scan::F3);
    case 14: return ExtendedKey(scan::F4);
    case 15: return ExtendedKey(scan::F5);
    case 17: return ExtendedKey(scan::F6);
    case 18: return ExtendedKey(scan::F7);
    case 19: return ExtendedKey(scan::F8);
    case 20: return ExtendedKey(scan::F9);
    case 21: return ExtendedKey(scan::F10);
    default: return std::nullopt;
  }
}

}  // namespace

void KeyStreamDecoder::Feed(std::string_view bytes) {
  pending_.append(bytes);
  Pump();
}

void KeyStreamDecoder::Finish() {
  // Stays set, so bytes fed later are no longer held back for a possible continuation.
  finished_ = true;
  Pump();
}

bool KeyStreamDecoder::HasKey() { return !keys_.empty(); }

std::optional<pc::KeyText> KeyStreamDecoder::Next() {
  if (keys_.empty()) return std::nullopt;
  const pc::KeyText key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyStreamDecoder::Pump() {
  while (!pending_.empty()) {
    pc::KeyText key;
    const Step step = DecodeOne(key);
    // Nothing has been removed from pending_ in this case, so looping on would decode the same
    // bytes for ever.
    if (step == Step::kNeedMore) return;
    if (step == Step::kKey) keys_.push_back(key);
  }
}

KeyStreamDecoder::Step KeyStreamDecoder::DecodeOne(pc::KeyText& key) {
  const auto first = static_cast<unsigned char>(pending_[0]);
  if (first == kEscByte) return DecodeEscape(key);
  if (first == '\r') {
    // A CR at the end of a chunk is held until the next byte shows whether an LF belongs to it;
    // taken at once, the LF would become a second Enter.
    if (pending_.size() == 1 && !finished_) return Step::kNeedMore;  // CR LF is one Enter
    pending_.erase(0, pending_.size() > 1 && pending_[1] == '\n' ? 2 : 1);
    key = pc::kEnter;
    return Step::kKey;
  }
  if (first < 0x80) {
    pending_.erase(0, 1);
    if (first == '\n') {
      key = pc::kEnter;
    } else if (first == 127) {
      key = pc::kBackspace;
    } else {
      key = pc::CharKey(static_cast<char>(first));
    }
    // A zero byte is consumed but gives no key.
    return first == 0 ? Step::kDropped : Step::kKey;
  }
  // A UTF-8 character: wait for all of its bytes.
  const std::size_t need = (first & 0xE0) == 0xC0 ? 2 : (first & 0xF0) == 0xE0 ? 3 : (first & 0xF8) == 0xF0 ? 4 : 1;
  // For ü the first byte 0xC3 asks for 2 bytes, so a chunk ending between them waits. After Finish
  // the incomplete character is decoded as it is.
  if (pending_.size() < need && !finished_) return Step::kNeedMore;
  std::size_t at = 0;
  const std::optional<char32_t> c = text::DecodeUtf8(pending_, at);
  pending_.erase(0, at);
  // When the bytes do not decode, the first one is taken as a CP437 code itself. A character that
  // decodes but is not in CP437 is dropped.
  const std::optional<std::uint8_t> b = c ? text::UnicodeToCp437(*c) : std::optional<std::uint8_t>(first);
  if (!b) return Step::kDropped;
  key = pc::CharKey(static_cast<char>(*b));
  return Step::kKey;
}

KeyStreamDecoder::Step KeyStreamDecoder::DecodeEscape(pc::KeyText& key) {
  if (pending_.size() == 1) {
    // A lone ESC may be the start of Alt or of a sequence, so Esc is reported only with the next
    // byte or at Finish.
    if (!finished_) return Step::kNeedMore;
    pending_.clear();
    key = pc::kEsc;
    return Step::kKey;
  }
  const char second = pending_[1];
  if (second == kEscByte) {
    pending_.erase(0, 2);
    key = pc::kEsc;
    return Step::kKey;
  }
  // ESC O introduces a sequence, so Alt-O is only understood with the small letter, ESC o.
  if (std::isalpha(static_cast<unsigned char>(second)) && second != 'O') {
    pending_.erase(0, 2);
    key = ExtendedKey(kLetterScan[std::toupper(static_cast<unsigned char>(second)) - 'A']);
    return Step::kKey;
  }
  if (second != '[' && second != 'O') {
    // Only the ESC is removed: in ESC 7 the 7 is left for the next round and becomes a key of its
    // own.
    pending_.erase(0, 1);
    key = pc::kEsc;
    return Step::kKey;
  }
  // ESC [ params final, params digits and ';'.
  std::size_t at = 2;
  // ESC [ 1;5C fills numbers with 1 and 5 and ends with count 2, which makes it Ctrl-Right. ESC [
  // 5~ has count 1 and is plain PgUp. Parameters after the second are skipped.
  int numbers[2] = {0, 0};
  int count = 0;
  bool digits = false;
  while (at < pending_.size() && (std::isdigit(static_cast<unsigned char>(pending_[at])) || pending_[at] == ';')) {
    if (pending_[at] == ';') {
      if (count < 2) ++count;
      digits = false;
    } else if (count < 2) {
      numbers[count] = numbers[count] * 10 + (pending_[at] - '0');
      // The cap keeps a long run of digits from overflowing; no key has a number that high.
      if (numbers[count] > 999) numbers[count] = 999;
      digits = true;
    }
    ++at;
  }
  if (at >= pending_.size()) {
    if (!finished_) return Step::kNeedMore;
    pending_.clear();
    return Step::kDropped;
  }
  if (digits && count < 2) ++count;
  const char final = pending_[at];
  // Removed before the lookup, so that an unknown sequence is gone too and Pump moves on.
  pending_.erase(0, at + 1);
  const bool ctrl = count == 2 && numbers[1] == 5;
  std::optional<pc::KeyText> decoded = final == '~' ? TildeFinal(numbers[0], ctrl) : LetterFinal(final, ctrl);
  if (!decoded) return Step::kDropped;
  key = *decoded;
  return Step::kKey;
}

}  // namespace screen
