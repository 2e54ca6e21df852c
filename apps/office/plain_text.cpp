/*
 * Cuts hand-written text into lines, brings names into a form that can be compared and reads small
 * files whole, so that parsers can work on text in memory.
 */
#include "apps/office/plain_text.h"

#include <cctype>
#include <fstream>
#include <iterator>

#include "platform/text/trim.h"

namespace office {

namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  // "a\n\nb\n" gives "a", "" and "b": empty lines are kept so that callers can count line numbers,
  // and a final line end opens no further line.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string NameKey(std::string_view name) {
  std::string key;
  for (char c : text::Trim(name)) {
    if (Blank(c)) {
      if (!key.empty() && key.back() != ' ') key += ' ';
      continue;
    }
    // The cast is needed because tolower is undefined for negative values other than EOF, and
    // UTF-8 bytes can be negative as plain char.
    key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return key;
}

std::optional<std::string> ReadSmallFile(const std::filesystem::path& file, std::size_t most) {
  std::error_code ec;
  // Directories and pipes are refused before anything is opened; a failed size query sets ec and
  // is refused too.
  if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) > most || ec)
    return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes{std::istreambuf_iterator<char>(in), {}};
  if (in.bad()) return std::nullopt;
  // The byte-order mark Windows programs put before UTF-8 is no text.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  return bytes;
}

}  // namespace office
