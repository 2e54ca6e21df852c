#pragma once
// A PDF's pages, counted by qpdf. Kept to C++17: qpdf's headers do not build
// as C++20 with clang 14 and GCC 12's library, so this file is compiled apart.
#include <filesystem>

namespace convert {

// 0 when it cannot tell (ghostscript will say why).
int PdfPageCount(const std::filesystem::path& file);

}  // namespace convert
