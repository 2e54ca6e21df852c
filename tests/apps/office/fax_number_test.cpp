// Fax numbers from outside, as people write them.
#include "apps/office/fax_number.h"

#include <gtest/gtest.h>

namespace office {
namespace {

TEST(FaxNumber, AsPeopleWriteItOrARefusalThatSaysWhy) {
  EXPECT_EQ(DialNumber("+49 (201) 555-12"), "+4920155512");
  // The comma and the leading T survive because they mean something to the dialler, while the
  // slash and the dot only group digits and are dropped.
  EXPECT_EQ(DialNumber("T0,0201/234.567"), "T0,0201234567");
  // "()" holds nothing but grouping marks, so no digit is left to dial.
  for (const char* bad : {"--help", "123;rm", "", "()", "5@Smith", "0201 555 x"}) EXPECT_EQ(DialNumber(bad), "") << bad;
  EXPECT_EQ(DialNumber(std::string(46, '1')), std::string(46, '1'));
  // 46 characters is the last length accepted.
  EXPECT_EQ(DialNumber(std::string(47, '1')), "");
  EXPECT_EQ(FaxNumberProblem(std::string(50, '1')), "is longer than 46 dialling characters");
  EXPECT_EQ(FaxNumberProblem("5@Smith"), "holds an @; the destination's name goes with --to NAME");
  EXPECT_NE(FaxNumberProblem("--wait").find("is not a fax number"), std::string::npos);
  EXPECT_EQ(FaxNumberProblem("0201 234"), "");
}

}  // namespace
}  // namespace office
