#pragma once
// File presence tests, made with the DOS calls the programs always used.
#include <string_view>

namespace common {

// Get-attributes (INT 21h AX=4300h): false only when DOS answers 2, file
// not found; a missing directory (3) counts as present. A name longer than
// 79 characters is cut at 79.
bool FileExists(std::string_view name);

// The name expanded to a full path, then find-first (INT 21h AH=4Eh) with
// attribute 20h: ordinary and archive files match, wildcards too.
bool FileFound(std::string_view name);

}  // namespace common
