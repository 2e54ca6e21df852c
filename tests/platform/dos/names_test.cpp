/*
 * Checks the rules for 8.3 names without a machine or a drive: which host names count as valid,
 * how typed names are shortened, and how wildcards match.
 */
#include "platform/dos/names.h"

#include <gtest/gtest.h>

namespace dos {
namespace {

TEST(Names, WhichHostNamesAreValid83) {
  // Validity does not depend on letter case, but a second dot, an empty extension after a dot, or
  // an empty base makes a name invalid.
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {
      {"README.TXT", true},  {"readme.txt", true},   {"A", true},           {"12345678.123", true},
      {"123456789", false},  {"A.TOOL", false},      {"A.B.C", false},      {".HIDDEN", false},
      {"WITH SPACE", false}, {"A+B.TXT", false},     {"NAME.", false},      {".", false},
      {"..", false},         {"~$TMP.DOC", true},    {"", false},           {"A[1].TXT", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValid83(c.name), c.valid) << c.name;
}

TEST(Names, TypedNamesAreCutAndUpperCasedAsDosDoes) {
  EXPECT_EQ(CutTo83("longfilename.text"), "LONGFILE.TEX");
  EXPECT_EQ(CutTo83("abc."), "ABC");
  EXPECT_EQ(CutTo83("Mixed.Pcx"), "MIXED.PCX");
  EXPECT_EQ(UpperText("\x84ndern"), "\x84NDERN");  // national letters stay
}

TEST(Names, PatternsMatchOnTheBlankFilledForm) {
  // Name and extension are compared as fields of 8 and 3 padded with blanks. So "A?.TXT" matches
  // A.TXT, the ? meeting a blank, while "*" alone means a blank extension and rejects A.TXT.
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"A.TXT", "*.*", true},       {"A", "*.*", true},           {"A.TXT", "*.TXT", true},
      {"A.TXT", "*.PCX", false},    {"AB.TXT", "A?.TXT", true},   {"A.TXT", "A?.TXT", true},
      {"ABC.TXT", "A?.TXT", false}, {"a.txt", "A.TXT", true},     {"A.TXT", "*", false},
      {"A", "*", true},             {"ABCDEFGH.X", "AB*.X", true}, {"..", "*.*", true},
      {"FAXDOC.TXT", "FAX*", false}, {"FAXDOC", "FAX*", true},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

}  // namespace
}  // namespace dos
