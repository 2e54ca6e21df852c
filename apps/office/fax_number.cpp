/*
 * Strips the spacing from a written fax number and tests what is left. Both public functions apply
 * the same tests, so FaxNumberProblem returns an empty text exactly when DialNumber returns a
 * number.
 */
#include "apps/office/fax_number.h"

#include <algorithm>
#include <cctype>

namespace office {

namespace {

struct Stripped {
  std::string number;    // the dialling characters, spacing left out
  bool foreign = false;  // a character no dial string takes
};

// "+49 (201) 123-45" becomes "+4920112345", 11 characters; the length limit applies to this form,
// not to the written one.
Stripped Strip(std::string_view written) {
  static constexpr std::string_view kSpacing = " -().\t/";
  static constexpr std::string_view kDialling = "0123456789+*#,;TPWtpw";
  Stripped s;
  for (char c : written) {
    if (kSpacing.find(c) != std::string_view::npos) continue;
    s.foreign = s.foreign || kDialling.find(c) == std::string_view::npos;
    s.number += c;
  }
  return s;
}

bool HasDigit(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

std::string DialNumber(std::string_view written) {
  const Stripped s = Strip(written);
  return !s.foreign && HasDigit(s.number) && s.number.size() <= kLongestFaxNumber ? s.number : "";
}

std::string FaxNumberProblem(std::string_view written) {
  // Strip would flag an @ as foreign too; testing it first gives the more helpful message.
  if (written.find('@') != std::string_view::npos) return "holds an @; the destination's name goes with --to NAME";
  const Stripped s = Strip(written);
  if (s.foreign || !HasDigit(s.number))
    return "is not a fax number: digits and + * # , ; T P W, with blanks - ( ) . / between them";
  if (s.number.size() > kLongestFaxNumber) return "is longer than 46 dialling characters";
  return "";
}

}  // namespace office
