/*
 * Reads the mail folder's small "key = value" texts and formats the values and times that go into
 * them; the functions share no state.
 */
#include "platform/cas/mail/mail_files.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/pc/clock.h"

namespace cas {

std::string OneLine(std::string text) {
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return text;
}

std::vector<std::pair<std::string, std::string>> KeyValues(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> values;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    // The last line may lack its line end; the bound keeps the prefix from reaching past the text.
    text.remove_prefix(std::min(end + 1, text.size()));
    // The first " =" splits the line, so "to = a =b" gives key "to" and value "a =b"; "number ="
    // gives an empty value.
    const std::size_t eq = line.find(" =");
    if (eq == std::string_view::npos) continue;
    values.emplace_back(line.substr(0, eq), line.size() > eq + 3 ? line.substr(eq + 3) : "");
  }
  return values;
}

std::optional<std::string> ReadBounded(const std::filesystem::path& file, std::size_t most) {
  std::error_code ec;
  // The size is checked before reading, so an oversized file is never loaded.
  if (std::filesystem::file_size(file, ec) > most || ec) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), {}};
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::string MinuteText(std::int64_t seconds) {
  const pc::DateTime t = pc::Clock::FromEpoch(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
  return text;
}

}  // namespace cas
