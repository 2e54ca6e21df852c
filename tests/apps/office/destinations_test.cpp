// Destinations resolved against the phone book before anything is made:
// names in any case, groups, list files, and every name that is not one
// entry refused with the entries it might have meant.
#include "apps/office/destinations.h"

#include <gtest/gtest.h>

#include "tests/support/host_files.h"
#include "tests/support/temp_folder.h"

namespace office {
namespace {

using Kind = DestinationAsked::Kind;

// Resolves what a user asked for, by number, name, group or list file, against a small phone book
// that holds the awkward cases: a shared group, one entry written twice and one name with two
// numbers. AskedFromWords turns command words into a DestinationAsked, NeedsPhoneBook tells
// whether a list of them needs the book, and Resolve returns the destinations found together with
// an error for each one refused.
PhoneBook Book() {
  return ParsePhoneBook(
      "Head Office = 0201 234567 @branches\n"
      "Branch North = 040 111 @branches @North\n"
      "John Smith = 030 1\n"
      "Smith & Sons = 030 2 @suppliers\n"
      "Mary Jones = 089 7\n"
      "Mary  Jones = 089-7\n"  // the same entry twice, written another way
      "Pat Lee = 069 1\n"
      "pat lee = 069 2\n",
      "pb");
}

// Puts names, numbers and their order into one string, so a single comparison covers them; a
// destination without a name starts with "=".
std::string Listed(const Resolution& r) {
  std::string text;
  for (const Destination& d : r.destinations) text += d.name + "=" + d.number + ";";
  return text;
}

TEST(Destinations, NamesNumbersAndGroupsMakeOneListWithEachNumberOnce) {
  // Five asked, four left. The group brings Head Office again, which is already listed, and Branch
  // North; the last number is Walk-in's with a hyphen for the blank. The two Mary Jones entries
  // differ in blanks and hyphen alone, so they count as one and not as a doubtful name.
  const Resolution r = Resolve({{Kind::kNumber, "Walk-in", "0201 999", {}},
                                {Kind::kName, "head OFFICE", "", {}},
                                {Kind::kGroup, "BRANCHES", "", {}},
                                {Kind::kName, "mary jones", "", {}},
                                {Kind::kNumber, "", "0201-999", {}}},
                               Book());
  // The message is evaluated on failure alone, so errors[0] is not touched while the list is
  // empty.
  EXPECT_TRUE(r.errors.empty()) << r.errors[0];
  EXPECT_EQ(Listed(r), "Walk-in=0201 999;Head Office=0201 234567;Branch North=040 111;Mary Jones=089 7;");
}

TEST(Destinations, ANameThatIsNotOneEntryIsRefusedWithItsCandidates) {
  struct Case {
    DestinationAsked asked;
    const char* error;
  };
  for (const Case& c : {
           // Part of a name is not enough, even to pick a sole match; the entries that hold it are
           // listed instead. Pat Lee stands there twice with different numbers, so the book cannot
           // decide.
           Case{{Kind::kName, "Smith", "", {}},
                "the phone book has no \"Smith\"; names that hold it: John Smith (030 1), Smith & Sons (030 2)"},
           Case{{Kind::kName, "Nobody", "", {}}, "the phone book has no \"Nobody\""},
           Case{{Kind::kName, "PAT LEE", "", {}},
                "the name \"PAT LEE\" is in the phone book 2 times: Pat Lee (069 1), pat lee (069 2); give the number "
                "with --to NAME NUMBER"},
           Case{{Kind::kGroup, "friends", "", {}},
                "the phone book has no group @friends; its groups: @North @branches @suppliers"},
           Case{{Kind::kNumber, "", "0201@Smith", {}}, "the number \"0201@Smith\" holds an @"},
       }) {
    // John Smith resolves without trouble, so the one error must come from the case itself.
    const Resolution r = Resolve({{Kind::kName, "John Smith", "", {}}, c.asked}, Book());
    ASSERT_EQ(r.errors.size(), 1u) << c.error;
    EXPECT_EQ(r.errors[0], c.error);
  }
}

TEST(Destinations, AListFileHoldsNumbersNamesAndGroups) {
  support::TempFolder folder;
  const std::filesystem::path list = folder.Path() / "list.txt";
  support::WriteFile(list,
                     "# Monday's round\n"
                     "Walk-in Customer = 0201 999\n"
                     "0221 5\n"
                     "  john smith\n"
                     "@suppliers\n"
                     "Mr = X\n"
                     "Nobody\n");
  const Resolution r = Resolve({{Kind::kList, "", "", list}}, Book());
  // Good lines are kept although others fail. A bare number has no name, and "john smith" takes
  // the book's spelling.
  EXPECT_EQ(Listed(r), "Walk-in Customer=0201 999;=0221 5;John Smith=030 1;Smith & Sons=030 2;");
  ASSERT_EQ(r.errors.size(), 2u);
  EXPECT_EQ(r.errors[0], list.string() + " line 6: not NAME = NUMBER");
  EXPECT_EQ(r.errors[1], "the phone book has no \"Nobody\"");
  const Resolution missing = Resolve({{Kind::kList, "", "", folder.Path() / "none"}}, Book());
  ASSERT_EQ(missing.errors.size(), 1u);
  EXPECT_NE(missing.errors[0].find("cannot be read"), std::string::npos);
}

TEST(Destinations, TheWordAfterANameIsItsNumberOnlyWhenItIsOne) {
  DestinationAsked asked;
  const std::string number = "0201 234567", file = "offer.pdf";
  // The result is the number of words used: 2 when the second is taken as the number, 1 when it is
  // left for the caller.
  EXPECT_EQ(AskedFromWords("Smith", &number, asked), 2);
  EXPECT_EQ(asked.kind, Kind::kNumber);
  EXPECT_EQ(asked.number, number);
  EXPECT_EQ(AskedFromWords("Smith", &file, asked), 1);
  EXPECT_EQ(asked.kind, Kind::kName);
  EXPECT_EQ(AskedFromWords("@branches", &file, asked), 1);
  EXPECT_EQ(asked.kind, Kind::kGroup);
  EXPECT_EQ(asked.name, "branches");
  // With a number after it, "@branches" is that number's name, not the group.
  EXPECT_EQ(AskedFromWords("@branches", &number, asked), 2);
  EXPECT_EQ(asked.kind, Kind::kNumber);
  EXPECT_EQ(asked.name, "@branches");
  EXPECT_EQ(asked.number, number);
  // A null pointer says that no word follows. This also leaves a plain name in asked, which the
  // last check needs.
  EXPECT_EQ(AskedFromWords("Smith", nullptr, asked), 1);
  EXPECT_FALSE(NeedsPhoneBook({{Kind::kNumber, "a", "1", {}}}));
  EXPECT_TRUE(NeedsPhoneBook({{Kind::kNumber, "a", "1", {}}, asked}));
}

}  // namespace
}  // namespace office
