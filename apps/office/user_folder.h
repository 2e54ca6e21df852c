#pragma once
// The user's configuration folder for the commands beside the workstation:
// $XDG_CONFIG_HOME/rixo, or ~/.config/rixo. It holds rixo.conf (the
// settings below), phonebook.txt and vCard files (*.vcf), and the cover
// sheet template cover.txt, each optional.
#include <filesystem>

namespace office {

std::filesystem::path UserConfigFolder();

inline constexpr const char* kSettingsFileName = "rixo.conf";
inline constexpr const char* kPhoneBookFileName = "phonebook.txt";
inline constexpr const char* kCoverFileName = "cover.txt";

}  // namespace office
