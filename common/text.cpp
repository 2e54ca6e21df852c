#include "common/text.h"
#include "platform/text/upper_case.h"

#include <algorithm>

namespace common {

namespace {

std::string_view Cut(std::string_view text) { return text.substr(0, std::min(text.size(), kTextCapacity)); }

void CutInPlace(std::string& text) {
  if (text.size() > kTextCapacity) text.resize(kTextCapacity);
}

// Negative widths count as 0, and large ones stop at the capacity.
std::size_t Width(std::int16_t width) {
  return width <= 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(width), kTextCapacity);
}

bool IsTrimmed(char c) { return c == ' ' || c == '\0'; }

// Pos of the system's runtime: 1-based, 0 when absent or when sought is empty.
std::size_t Pos(std::string_view sought, std::string_view in) {
  if (sought.empty()) return 0;
  const std::size_t at = in.find(sought);
  return at == std::string_view::npos ? 0 : at + 1;
}

// Copy(text, from, count), 1-based, clipped to the text.
std::string_view Copy(std::string_view text, std::size_t from, std::size_t count = kTextCapacity) {
  if (from < 1 || from > text.size()) return {};
  return text.substr(from - 1, count);
}

}  // namespace

std::string UpperText(std::string_view text) { return text::UpperCase(Cut(text)); }

std::string TrimUpper(std::string_view text) {
  text = Cut(text);
  while (!text.empty() && IsTrimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsTrimmed(text.back())) text.remove_suffix(1);
  return UpperText(text);
}

std::string RepeatText(std::int16_t count, std::string_view pattern) {
  const std::size_t wanted = Width(count);
  pattern = Cut(pattern);
  if (wanted == 0 || pattern.empty()) return {};
  std::string out(pattern);
  while (out.size() < wanted) {
    // Doubling overshoots and the end is cut off: "ab" for 5 goes to 4, then 8 characters, and
    // becomes "ababa".
    out += out;
    CutInPlace(out);
  }
  out.resize(wanted);
  return out;
}

std::string PadText(std::string_view text, std::int16_t width, std::uint8_t mode, char fill) {
  const std::size_t wanted = Width(width);
  std::string out(Cut(text).substr(0, wanted));
  while (out.size() < wanted) {
    // Mode 0 fills on the right, 1 on both sides, 2 and above on the left. In mode 1 a last pair
    // may go one over, and the cut below takes it from the right: "AB" to width 5 with '.' gives
    // "..AB.".
    if (mode < 2) out.push_back(fill);
    if (mode > 0) out.insert(out.begin(), fill);
  }
  out.resize(wanted);
  return out;
}

std::string ReplaceAll(std::string_view text, std::string_view search, std::string_view replacement,
                       std::int16_t& count) {
  std::string out(Cut(text));
  search = Cut(search);
  if (search.empty()) return out;
  replacement = Cut(replacement);
  // A replacement that holds the search text would be found again at once.
  const bool skipInserted = replacement.find(search) != std::string_view::npos;
  std::size_t from = 0;
  while (from <= out.size()) {
    const std::size_t at = out.find(search, from);
    if (at == std::string::npos) break;
    out.replace(at, search.size(), replacement);
    CutInPlace(out);
    // Added to the caller's count, which is not set to 0 here.
    count = static_cast<std::int16_t>(count + 1);
    // Searching again from the same place lets a replacement join what follows: two blanks
    // replaced by one turn three blanks into one, with a count of 2.
    from = skipInserted ? at + replacement.size() : at;
  }
  return out;
}

std::string NextListItem(std::string_view list, std::string_view separator, std::uint8_t& position) {
  list = Cut(list);
  separator = Cut(separator);
  const std::size_t length = list.size();
  const std::size_t sepLength = separator.size();
  const std::size_t p = position;

  const std::size_t start = p > 0 ? p : 1;
  // Finds the separator at or after the position and steps past it. For "A,BC" the first call
  // gives "A" and position 2, the second "BC" and position 5, past the end.
  std::size_t i = Pos(separator, Copy(list, start)) + sepLength + start - 1;
  if (p == 0 && i > sepLength + 1) {
    i = 1;  // the first item begins at the start of the list
  } else if (i == 0) {
    // Reached with an empty separator, for which the whole list is one item.
    i = 1;
  }
  std::size_t j = Pos(separator, Copy(list, i)) + i - 1;
  if (j == i - 1) j = length + 1;

  position = static_cast<std::uint8_t>(std::min<std::size_t>(j, kTextCapacity));
  // Two separators in a row give an empty item, so callers must test the position, not the item,
  // for the end.
  return j > i ? std::string(Copy(list, i, j - i)) : std::string();
}

}  // namespace common
