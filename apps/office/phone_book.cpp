/*
 * Builds one PhoneBook from the plain file and the vCard files of a folder. LoadPhoneBook picks
 * the files and fixes their order, ParsePhoneBook reads the plain format and ParseVCards the
 * cards, and their entries and faults are appended file by file. A bad line or an unreadable file
 * becomes a fault and reading goes on. Entries of the same name are kept side by side.
 */
#include "apps/office/phone_book.h"

#include <algorithm>

#include "apps/office/fax_number.h"
#include "apps/office/plain_text.h"
#include "apps/office/user_folder.h"
#include "apps/office/vcard.h"
#include "platform/text/trim.h"
#include "platform/text/upper_case.h"

namespace office {

namespace {

// 16 MiB, in place of ReadSmallFile's default of 1 MiB.
constexpr std::size_t kMostFileBytes = 16 << 20;

// "= 0201 234567 @clients @all": the number, then the groups.
std::string SplitNumberAndGroups(std::string_view rest, PhoneBookEntry& entry) {
  std::string number;
  std::size_t at = 0;
  while ((at = rest.find_first_not_of(" \t", at)) != std::string_view::npos) {
    const std::size_t end = std::min(rest.find_first_of(" \t", at), rest.size());
    const std::string_view word = rest.substr(at, end - at);
    if (word.front() == '@') {
      if (word.size() == 1) return "a group needs a name after @";
      entry.groups.emplace_back(word.substr(1));
    } else if (!entry.groups.empty()) {
      return "the number goes before the groups";
    } else {
      // The number is rebuilt with single blanks: "0201   234567" becomes "0201 234567".
      number += (number.empty() ? "" : " ") + std::string(word);
    }
    at = end;
  }
  // The entry may already hold groups when the number is refused, so the caller must drop it
  // whenever a reason comes back.
  if (const std::string problem = FaxNumberProblem(number); !problem.empty()) return "\"" + number + "\" " + problem;
  entry.number = number;
  return "";
}

}  // namespace

PhoneBook ParsePhoneBook(std::string_view text, std::string_view source) {
  PhoneBook book;
  const std::vector<std::string> lines = Lines(text);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string line = text::Trim(lines[n]);
    if (line.empty() || line[0] == '#') continue;
    const std::string where = std::string(source) + " line " + std::to_string(n + 1);
    const std::size_t eq = line.find('=');
    PhoneBookEntry entry{text::Trim(line.substr(0, std::min(eq, line.size()))), "", {}, where};
    // The order of these checks matters: without '=' eq is npos and eq + 1 wraps to 0, so the
    // split below must be skipped or it would read the name as a number.
    std::string why = eq == std::string::npos ? "no \"NAME = NUMBER\"" : "";
    if (why.empty() && entry.name.empty()) why = "no name before =";
    if (why.empty()) why = SplitNumberAndGroups(std::string_view(line).substr(eq + 1), entry);
    if (why.empty())
      book.entries.push_back(std::move(entry));
    else
      book.faults.push_back(where + ": " + why);
  }
  return book;
}

PhoneBook LoadPhoneBook(const std::filesystem::path& folder) {
  PhoneBook book;
  std::vector<std::filesystem::path> cards;
  std::error_code ec;
  // A folder that cannot be opened sets ec and gives an empty loop.
  for (const auto& item : std::filesystem::directory_iterator(folder, ec))
    if (text::LowerCase(item.path().extension().string()) == ".vcf") cards.push_back(item.path());
  // Directory order is unspecified; sorting keeps the order of the entries the same from run to
  // run.
  std::sort(cards.begin(), cards.end());
  const std::filesystem::path plain = folder / kPhoneBookFileName;
  std::vector<std::filesystem::path> files;
  if (std::filesystem::exists(plain, ec)) files.push_back(plain);
  files.insert(files.end(), cards.begin(), cards.end());
  for (const std::filesystem::path& file : files) {
    const std::optional<std::string> text = ReadSmallFile(file, kMostFileBytes);
    if (!text) {
      book.faults.push_back(file.string() + ": cannot be read");
      continue;
    }
    const std::string name = file.filename().string();
    PhoneBook part = file == plain ? ParsePhoneBook(*text, name) : ParseVCards(*text, name);
    std::move(part.entries.begin(), part.entries.end(), std::back_inserter(book.entries));
    std::move(part.faults.begin(), part.faults.end(), std::back_inserter(book.faults));
  }
  return book;
}

}  // namespace office
