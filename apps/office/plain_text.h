#pragma once
// The small text routines the office files share: their settings, phone
// books and templates are plain text that people write by hand.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace office {

// The lines of a text, without their line ends (LF or CR LF).
std::vector<std::string> Lines(std::string_view text);
// A name as it is compared: trimmed, runs of blanks as one, lower case
// (ASCII letters; other characters as they are).
std::string NameKey(std::string_view name);

// A whole file, when it can be read and holds at most `most` bytes; a
// UTF-8 byte-order mark at its start is left out.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& file, std::size_t most = 1 << 20);

}  // namespace office
