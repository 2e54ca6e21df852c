#pragma once
// Letters a-z as A-Z, every other byte as it is (the national letters of
// code page 437 too): how DOS, the driver and the host's commands compare
// names, keys and words.
#include <string>
#include <string_view>

namespace text {

char UpperCase(char c);
std::string UpperCase(std::string_view text);

}  // namespace text
