#pragma once
// The mail folder's small text files (the outbox's cards, the answer
// requests): one "key = value" a line, values on one line, numbers plain.
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cas {

// A value as a line holds it: line ends become blanks.
std::string OneLine(std::string text);

// The "key = value" lines of a text, in order (a line without " =" is
// passed over; a value may be empty).
std::vector<std::pair<std::string, std::string>> KeyValues(std::string_view text);

// A whole number and nothing else.
template <typename Number>
bool NumberOf(std::string_view text, Number& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// A file's bytes when it can be read and holds at most `most`.
std::optional<std::string> ReadBounded(const std::filesystem::path& file, std::size_t most);

// Machine clock seconds as "2026-12-22 14:05".
std::string MinuteText(std::int64_t seconds);

}  // namespace cas
