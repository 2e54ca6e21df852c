/*
 * Keeps one host folder for each of the 26 drive letters, with A: in slot 0. Letters pass through
 * Index, and its -1 for anything else must be caught before the table is used; both lookups answer
 * nothing for an unknown drive as well as for an unmapped one.
 */
#include "platform/dos/drive_map.h"

#include <algorithm>
#include <system_error>

namespace dos {

namespace {

int Index(char letter) {
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  return -1;
}

}  // namespace

bool DriveMap::Map(char letter, const std::filesystem::path& hostFolder) {
  const int i = Index(letter);
  std::error_code ec;
  if (i < 0 || !std::filesystem::is_directory(hostFolder, ec)) return false;
  // The root is replaced only after this has worked, so a failed Map leaves the letter's earlier
  // folder in place.
  std::filesystem::path root = std::filesystem::canonical(hostFolder, ec);
  if (ec) return false;
  roots_[static_cast<std::size_t>(i)] = std::move(root);
  return true;
}

void DriveMap::Unmap(char letter) {
  if (const int i = Index(letter); i >= 0) roots_[static_cast<std::size_t>(i)].reset();
}

std::optional<std::filesystem::path> DriveMap::Lookup(char letter) const {
  const int i = Index(letter);
  if (i < 0) return std::nullopt;
  return roots_[static_cast<std::size_t>(i)];
}

std::optional<std::filesystem::path> DriveMap::LookupDrive(std::uint8_t driveNumber) const {
  if (driveNumber >= roots_.size()) return std::nullopt;
  return roots_[driveNumber];
}

std::uint8_t DriveMap::LastDrive() const {
  std::uint8_t last = 3;
  for (std::size_t i = 0; i < roots_.size(); ++i) {
    // Gaps count: with F: (index 5) as the highest mapped letter the result is 6, even if D: and
    // E: are unmapped.
    if (roots_[i]) last = std::max<std::uint8_t>(last, static_cast<std::uint8_t>(i + 1));
  }
  return last;
}

}  // namespace dos
