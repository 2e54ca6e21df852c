// The user's own files beside the workstation, each a part: phonebook.txt,
// a vCard file, rixo.conf, a cover sheet template, a list file of
// destinations; and the mail folder's cards and answer requests.
#include <cstddef>
#include <cstdint>

#include "apps/office/cover_sheet.h"
#include "apps/office/destinations.h"
#include "apps/office/office_settings.h"
#include "apps/office/vcard.h"
#include "fuzz/fuzz_input.h"
#include "platform/cas/mail/answer_requests.h"
#include "platform/cas/mail/outbox.h"

// The parsers are chained: the first two parts build one book, whose first name goes on the cover
// sheet and is then looked up as a destination. A trap marks a result that breaks a limit checked
// here.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Indexes 0 to 6 exist even for empty input: two pieces give five empty parts after them, and an
  // eighth piece is ignored.
  const std::vector<std::string> parts = fuzz::Parts(data, size, 7);
  office::PhoneBook book = office::ParsePhoneBook(parts[0], "phonebook.txt");
  office::PhoneBook cards = office::ParseVCards(parts[1], "cards.vcf");
  // Cards go after the phonebook's entries, so entries[0] is a card only when the phonebook gave
  // none.
  book.entries.insert(book.entries.end(), cards.entries.begin(), cards.entries.end());
  const office::OfficeSettingsLoad settings = office::ParseOfficeSettings(parts[2], "rixo.conf");
  office::CoverFields fields;
  fields.toName = book.entries.empty() ? "" : book.entries[0].name;
  // The same part serves below as the list file.
  fields.note = parts[4];
  const office::CoverText cover = office::FillCover(parts[3], "cover.txt", fields);
  // The line limits are checked only for a cover filled without error.
  if (cover.error.empty()) {
    if (cover.lines.size() > office::kCoverLines) __builtin_trap();
    for (const std::string& line : cover.lines)
      if (line.size() > 80) __builtin_trap();
  }
  // FreshFolder empties the folder, so it must run before the list is written.
  const std::filesystem::path list = fuzz::FreshFolder() / "list.txt";
  support::WriteFile(list, parts[4]);
  (void)office::Resolve({{office::DestinationAsked::Kind::kList, "", "", list},
                         {office::DestinationAsked::Kind::kName, fields.toName, "", {}},
                         {office::DestinationAsked::Kind::kGroup, "all", "", {}}},
                        book);
  (void)cas::ParseCard(parts[5]);
  if (const auto request = cas::ParseRequest(parts[6])) {
    // A request that parses must name at least one handle.
    if (request->handles.empty()) __builtin_trap();
    (void)cas::AnswerFor(*request, {}, true);
  }
  (void)settings;
  return 0;
}
