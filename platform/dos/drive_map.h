#pragma once
// Which host folder each DOS drive letter stands for. Nothing outside a
// mapped folder can be reached through a drive.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace dos {

class DriveMap {
 public:
  // letter in either case, A to Z; the folder must exist. False otherwise.
  bool Map(char letter, const std::filesystem::path& hostFolder);
  void Unmap(char letter);

  // The mapped folder (canonical, no symlinks) or nothing.
  std::optional<std::filesystem::path> Lookup(char letter) const;
  // 0 = A:, as INT 21h numbers drives.
  std::optional<std::filesystem::path> LookupDrive(std::uint8_t driveNumber) const;
  bool IsMapped(char letter) const { return Lookup(letter).has_value(); }
  // Number of drive letters DOS reports (the highest mapped letter + 1, at least 3).
  std::uint8_t LastDrive() const;

 private:
  std::array<std::optional<std::filesystem::path>, 26> roots_{};
};

}  // namespace dos
