#pragma once
// The one check of a fax number that comes from outside (`rixo send`, a
// print job): what a person writes, turned into what a dial string holds.
#include <string>
#include <string_view>

namespace office {

// The longest number a hand-over's dial string field takes.
inline constexpr std::size_t kLongestFaxNumber = 46;

// A number as people write it ("+49 (201) 123-45") in the characters a dial
// string takes (digits, + * # , ; and the dialling letters T P W): empty
// when it holds anything else, no digit, or more than kLongestFaxNumber.
std::string DialNumber(std::string_view written);

// Why a written number is refused, for "NUMBER ..." messages.
std::string FaxNumberProblem(std::string_view written);

}  // namespace office
