#pragma once
// The user's phone book: phonebook.txt in the configuration folder, one
// "NAME = NUMBER @GROUP..." a line, and the vCard files (*.vcf) beside it
// as address programs export them. Destinations of `rixo send` and of
// mail are looked up here by name or by group.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace office {

struct PhoneBookEntry {
  std::string name;    // UTF-8, as written
  std::string number;  // as written, blanks and dashes included
  std::vector<std::string> groups;  // as written
  std::string source;  // "phonebook.txt line 4", "clients.vcf card 2"
};

struct PhoneBook {
  std::vector<PhoneBookEntry> entries;
  std::vector<std::string> faults;  // lines or cards passed over, and why
};

// phonebook.txt's lines; source names the file in the entries.
PhoneBook ParsePhoneBook(std::string_view text, std::string_view source);
// phonebook.txt and every *.vcf file of the folder, in name order; a file
// that cannot be read is a fault.
PhoneBook LoadPhoneBook(const std::filesystem::path& folder);

}  // namespace office
