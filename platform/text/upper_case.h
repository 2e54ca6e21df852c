#pragma once
// Letters a-z as A-Z (and back), every other byte as it is (the national
// letters of code page 437, UTF-8 too): how DOS, the driver and the host's
// commands compare names, keys and words.
#include <string>
#include <string_view>

namespace text {

char UpperCase(char c);
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);

}  // namespace text
