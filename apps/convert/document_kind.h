#pragma once
// What a file holds, told by its first bytes, not by its name.
#include <cstdint>
#include <span>
#include <string_view>

namespace convert {

enum class DocumentKind { kPdf, kPostScript, kPng, kJpeg, kTiff, kPcx, kText, kUnknown };

// head: the file's first bytes (a few KB are enough) or all of it.
DocumentKind KindOf(std::span<const std::uint8_t> head);

std::string_view KindName(DocumentKind kind);

}  // namespace convert
