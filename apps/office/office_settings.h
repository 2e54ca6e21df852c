#pragma once
// rixo.conf in the user's configuration folder: "key = value" lines, '#'
// starts a comment line, keys in any case. The README's "Settings of the
// commands" lists the keys.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace office {

struct OfficeSettings {
  // The cover sheet's sender where the workstation names none.
  std::string senderName;
  std::string faxId;
  std::filesystem::path coverTemplate;  // empty: cover.txt in the folder, else our own
  // Who may fax by mail: whole addresses, or "@domain" for a domain; in
  // lower case. Nobody when empty.
  std::vector<std::string> mailInAllow;
  bool mailInCover = true;  // a mailed fax starts with a cover sheet
};

struct OfficeSettingsLoad {
  OfficeSettings settings;
  std::string message;  // empty, or one line naming the file and the lines that make no sense
};

OfficeSettingsLoad ParseOfficeSettings(std::string_view text, const std::filesystem::path& file);
// The folder's rixo.conf; a missing file gives the defaults.
OfficeSettingsLoad LoadOfficeSettings(const std::filesystem::path& folder);

}  // namespace office
