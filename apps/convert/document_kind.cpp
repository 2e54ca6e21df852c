/*
 * Tells a document's kind from its leading bytes by trying signatures in a fixed order, where the
 * first match wins. The guess at plain text comes last, because a PDF or PostScript file can
 * consist of readable characters too and would pass for text.
 */
#include "apps/convert/document_kind.h"

#include <algorithm>
#include <string_view>

namespace convert {

namespace {

using namespace std::string_view_literals;

constexpr std::size_t kPdfHeaderWithin = 1024;  // readers accept junk before %PDF- up to this

bool StartsWith(std::span<const std::uint8_t> head, std::string_view magic) {
  // The cast matters where char is signed: there a magic byte such as 0xC5 would be negative and
  // never equal the unsigned byte.
  return head.size() >= magic.size() && std::equal(magic.begin(), magic.end(), head.begin(),
                                                   [](char m, std::uint8_t b) { return static_cast<std::uint8_t>(m) == b; });
}

bool HasPdfHeader(std::span<const std::uint8_t> head) {
  // The marker must lie wholly inside the window, so it can start at offset 1019 at the latest.
  const std::string_view bytes(reinterpret_cast<const char*>(head.data()), std::min(head.size(), kPdfHeaderWithin));
  return bytes.find("%PDF-") != std::string_view::npos;
}

bool IsPcx(std::span<const std::uint8_t> head) {
  // The first byte is also a line feed, so the two bytes after it are needed to tell a PCX header
  // from text that opens with an empty line.
  return head.size() >= 128 && head[0] == 0x0A && head[1] <= 5 && head[2] == 1;
}

// Text has no zero bytes and hardly any control characters but the usual.
bool LooksLikeText(std::span<const std::uint8_t> head) {
  std::size_t odd = 0;
  for (std::uint8_t b : head) {
    if (b == 0) return false;
    const bool usual = b == '\t' || b == '\n' || b == '\r' || b == '\f' || b == 0x1A || b == 0x1B;
    if ((b < 0x20 && !usual) || b == 0x7F) ++odd;
  }
  // At most one odd byte in a hundred: 4096 bytes may hold 40 but not 41, and below 100 bytes a
  // single one is too many. Bytes from 0x80 up are not counted, so accented letters do no harm.
  return odd * 100 <= head.size();
}

}  // namespace

DocumentKind KindOf(std::span<const std::uint8_t> head) {
  // Without this an empty head would pass as text, since 0 <= 0 holds there.
  if (head.empty()) return DocumentKind::kUnknown;
  if (HasPdfHeader(head)) return DocumentKind::kPdf;
  // PostScript, DOS EPS with its binary header, PostScript after a Ctrl-D.
  if (StartsWith(head, "%!"sv) || StartsWith(head, "\xC5\xD0\xD3\xC6"sv) || StartsWith(head, "\x04%!"sv))
    return DocumentKind::kPostScript;
  if (StartsWith(head, "\x89PNG\r\n\x1A\n"sv)) return DocumentKind::kPng;
  if (StartsWith(head, "\xFF\xD8\xFF"sv)) return DocumentKind::kJpeg;
  // The sv suffix keeps the zero bytes in the length; as plain C strings these would end at the
  // zero and match too much.
  for (std::string_view tiff : {"II*\0"sv, "MM\0*"sv, "II+\0"sv, "MM\0+"sv})
    if (StartsWith(head, tiff)) return DocumentKind::kTiff;
  if (IsPcx(head)) return DocumentKind::kPcx;
  if (LooksLikeText(head)) return DocumentKind::kText;
  return DocumentKind::kUnknown;
}

std::string_view KindName(DocumentKind kind) {
  switch (kind) {
    case DocumentKind::kPdf: return "PDF";
    case DocumentKind::kPostScript: return "PostScript";
    case DocumentKind::kPng: return "PNG";
    case DocumentKind::kJpeg: return "JPEG";
    case DocumentKind::kTiff: return "TIFF";
    case DocumentKind::kPcx: return "PCX";
    case DocumentKind::kText: return "text";
    case DocumentKind::kUnknown: break;
  }
  return "unknown";
}

}  // namespace convert
