#pragma once
// A text without the blanks (spaces, tabs, line ends) at its ends: how a
// line of a settings file or a field a person typed is read.
#include <string>
#include <string_view>

namespace text {

std::string Trim(std::string_view text);

}  // namespace text
