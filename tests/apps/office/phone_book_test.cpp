// The phone book as people write it and as address programs export it:
// plain lines with groups, and vCard files of three versions with folded
// lines, encoded names, escaped lists and fax numbers among other numbers.
#include "apps/office/phone_book.h"

#include <gtest/gtest.h>

#include "apps/office/vcard.h"
#include "tests/support/host_files.h"
#include "tests/support/temp_folder.h"

namespace office {
namespace {

std::string Fixture(const std::string& name) { return support::ReadSourceFile("tests/apps/office/fixtures/" + name); }

TEST(PhoneBook, PlainLinesGiveNameNumberAndGroups) {
  const PhoneBook book = ParsePhoneBook(
      "# the office's numbers\r\n"
      "Head Office = 0201 234567 @branches @all\r\n"
      "\r\n"
      "Smith & Sons =+49 (30) 998-877\n"
      "  Jones=0301\n",
      "phonebook.txt");
  ASSERT_EQ(book.entries.size(), 3u);
  EXPECT_TRUE(book.faults.empty());
  EXPECT_EQ(book.entries[0].name, "Head Office");
  EXPECT_EQ(book.entries[0].number, "0201 234567");
  EXPECT_EQ(book.entries[0].groups, (std::vector<std::string>{"branches", "all"}));
  EXPECT_EQ(book.entries[0].source, "phonebook.txt line 2");
  EXPECT_EQ(book.entries[1].number, "+49 (30) 998-877");
  EXPECT_EQ(book.entries[2].name, "Jones");
}

TEST(PhoneBook, LinesThatMakeNoSenseAreNamedAndPassedOver) {
  struct Case {
    const char* line;
    const char* fault;
  };
  for (const Case& c : {Case{"Smith 0201234567", "no \"NAME = NUMBER\""}, Case{"= 0201", "no name before ="},
                        Case{"Smith = call me", "\"call me\" is not a fax number: "},
                        Case{"Smith = @all", "\"\" is not a fax number: "},
                        Case{"Smith = 0201 @all 555", "the number goes before the groups"},
                        Case{"Smith = 0201 @", "a group needs a name after @"}}) {
    const PhoneBook book = ParsePhoneBook(std::string("Good = 1\n") + c.line + "\n", "pb");
    EXPECT_EQ(book.entries.size(), 1u) << c.line;
    ASSERT_EQ(book.faults.size(), 1u) << c.line;
    EXPECT_TRUE(book.faults[0].starts_with(std::string("pb line 2: ") + c.fault)) << book.faults[0];
  }
}

// Evolution-like 3.0, Apple-like 3.0 with item groups, RFC 6350 4.0 with
// tel: URIs, and Outlook-like 2.1 with quoted-printable.
TEST(VCards, EachCardGivesItsNameFaxNumberAndCategories) {
  const PhoneBook book = ParseVCards(Fixture("contacts.vcf"), "contacts.vcf");
  EXPECT_TRUE(book.faults.empty()) << book.faults[0];
  ASSERT_EQ(book.entries.size(), 5u);
  const auto entry = [&](std::size_t i) { return book.entries[i].name + " | " + book.entries[i].number; };
  // A folded FN, and the work fax rather than the voice number.
  EXPECT_EQ(entry(0), "Dr. Anna Maria Berger-Lindqvist | +49 201 234567");
  EXPECT_EQ(book.entries[0].groups, (std::vector<std::string>{"Customers", "Ruhr, West"}));
  // Apple's item1.TEL with type=FAX among type=pref voice numbers.
  EXPECT_EQ(entry(1), "Jörg Müller | 030 998877");
  // 4.0: TYPE="work,fax" with a tel: URI and its extension cut off; the
  // preferred of two fax numbers.
  EXPECT_EQ(entry(2), "Carol White | +1-555-555-0199");
  EXPECT_EQ(book.entries[2].groups, (std::vector<std::string>{"Suppliers"}));
  // 2.1: quoted-printable across a soft line break, bare TYPE words, N
  // as the name when there is no FN.
  EXPECT_EQ(entry(3), "Sören Ødegård | 0221 55 66 77");
  // Only an ORG.
  EXPECT_EQ(entry(4), "Stadtwerke Nord | 040 123");
  EXPECT_EQ(book.entries[4].source, "contacts.vcf card 6");  // card 5 has no fax number
}

// Outlook's 2.1 cards are in the Windows code page, quoted-printable or
// 8-bit as they are; the names come out UTF-8.
TEST(VCards, ANameInAnotherCharsetComesOutUtf8) {
  const PhoneBook book = ParseVCards(
      "BEGIN:VCARD\r\nVERSION:2.1\r\nN;LANGUAGE=de;CHARSET=Windows-1252;ENCODING=QUOTED-PRINTABLE:M=FCller;J=F6rg\r\n"
      "TEL;WORK;FAX:030 1\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=ISO-8859-1:Fran\xE7ois Ren\xE9\r\nTEL;FAX:030 2\r\nEND:VCARD\r\n",
      "outlook.vcf");
  ASSERT_EQ(book.entries.size(), 2u);
  EXPECT_EQ(book.entries[0].name, "Jörg Müller");
  EXPECT_EQ(book.entries[1].name, "François René");
}

TEST(VCards, ACardWithAFaxButNoNameIsAFault) {
  const PhoneBook book = ParseVCards("BEGIN:VCARD\nVERSION:3.0\nTEL;TYPE=FAX:0201\nEND:VCARD\n", "x.vcf");
  EXPECT_TRUE(book.entries.empty());
  ASSERT_EQ(book.faults.size(), 1u);
  EXPECT_EQ(book.faults[0], "x.vcf card 1: no name (FN, N or ORG)");
}

TEST(PhoneBook, TheFolderGivesThePlainFileThenTheCardsInNameOrder) {
  support::TempFolder folder;
  support::WriteFile(folder.Path() / "phonebook.txt", "Head Office = 0201 @all\nbroken line\n");
  support::WriteFile(folder.Path() / "b.VCF", "BEGIN:VCARD\nFN:Bee\nTEL;TYPE=fax:2\nEND:VCARD\n");
  support::WriteFile(folder.Path() / "a.vcf", "BEGIN:VCARD\nFN:Ay\nTEL;TYPE=fax:1\nEND:VCARD\n");
  support::WriteFile(folder.Path() / "notes.txt", "Nobody = 3\n");
  const PhoneBook book = LoadPhoneBook(folder.Path());
  ASSERT_EQ(book.entries.size(), 3u);
  EXPECT_EQ(book.entries[0].name, "Head Office");
  EXPECT_EQ(book.entries[1].name, "Ay");
  EXPECT_EQ(book.entries[2].name, "Bee");
  ASSERT_EQ(book.faults.size(), 1u);
  EXPECT_EQ(book.faults[0], "phonebook.txt line 2: no \"NAME = NUMBER\"");
  EXPECT_TRUE(LoadPhoneBook(folder.Path() / "missing").entries.empty());
}

// Windows programs save UTF-8 with a byte-order mark first: it is no part
// of the first line, nor of the first card.
TEST(PhoneBook, AByteOrderMarkBeginsNoLineAndNoCard) {
  support::TempFolder folder;
  support::WriteFile(folder.Path() / "phonebook.txt", "\xEF\xBB\xBFHead Office = 0201 @all\r\n");
  support::WriteFile(folder.Path() / "outlook.vcf", "\xEF\xBB\xBF" "BEGIN:VCARD\r\nFN:Ay\r\nTEL;WORK;FAX:1\r\nEND:VCARD\r\n");
  const PhoneBook book = LoadPhoneBook(folder.Path());
  EXPECT_TRUE(book.faults.empty()) << book.faults[0];
  ASSERT_EQ(book.entries.size(), 2u);
  EXPECT_EQ(book.entries[0].name, "Head Office");
  EXPECT_EQ(book.entries[1].name, "Ay");
}

}  // namespace
}  // namespace office
