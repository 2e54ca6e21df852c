/*
 * Turns a document into fax pages, choosing the converter by the file's leading bytes. Up to 64 KB
 * are read first, which also brings out a folder, an unreadable file or an empty one before a kind
 * is judged. The chosen converter then starts again from the path, except that text is handed over
 * as bytes already in memory.
 */
#include "apps/convert/convert.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "apps/convert/image_files.h"
#include "apps/convert/ghostscript_pages.h"
#include "apps/convert/text_pages.h"
#include "apps/convert/tiff_pages.h"

namespace convert {

namespace {

constexpr std::size_t kHeadBytes = 64 * 1024;

struct Contents {
  std::vector<std::uint8_t> head;
  std::string error;
};

Contents ReadHead(const std::filesystem::path& file) {
  std::error_code ec;
  // Asked before opening, because on Linux a folder can be opened as a stream and fails only when
  // it is read. If the lookup itself fails, the file counts as no folder and the open below gives
  // the reason.
  if (std::filesystem::is_directory(file, ec)) return {{}, "is a folder, not a file"};
  std::ifstream in(file, std::ios::binary);
  if (!in) return {{}, std::string("cannot be opened (") + std::strerror(errno) + ")"};
  Contents contents;
  contents.head.resize(kHeadBytes);
  in.read(reinterpret_cast<char*>(contents.head.data()), kHeadBytes);
  contents.head.resize(static_cast<std::size_t>(in.gcount()));
  // A file shorter than the buffer sets the stream's eof and fail bits but not bad, so a short
  // file is no error here.
  if (in.bad()) contents.error = std::string("cannot be read (") + std::strerror(errno) + ")";
  else if (contents.head.empty()) contents.error = "is empty";
  return contents;
}

Conversion Pictured(const ImageRead& read) {
  if (!read.image) return Conversion::Failure(read.error);
  Conversion result;
  result.pages.emplace_back(PictureOnFaxPage(*read.image));
  return result;
}

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

Conversion PcxPage(const std::filesystem::path& file) {
  const std::string bytes = ReadAll(file);
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  std::optional<cas::Bitmap> page = cas::DecodePcx(data);
  if (!page) return Conversion::Failure("is a PCX picture that is not black and white, or is damaged");
  cas::PcxHeader header;
  std::memcpy(&header, bytes.data(), sizeof header);
  Conversion result;
  // The header's vertical resolution is brought to one of two values: 200 dpi becomes 196, 100 dpi
  // becomes 98.
  result.pages.emplace_back(PicturePage{std::move(*page), header.vDpi >= 150 ? 196 : 98});
  return result;
}

}  // namespace

Conversion ConvertDocument(const std::filesystem::path& file, const ConvertOptions& options) {
  const Contents contents = ReadHead(file);
  if (!contents.error.empty()) return Conversion::Failure(contents.error);
  switch (KindOf(contents.head)) {
    case DocumentKind::kPdf: return PdfPages(file, options);
    case DocumentKind::kPostScript: return PostScriptPages(file, options);
    case DocumentKind::kPng: return Pictured(ReadPng(file));
    case DocumentKind::kJpeg: return Pictured(ReadJpeg(file));
    case DocumentKind::kTiff: return TiffPages(file);
    case DocumentKind::kPcx: return PcxPage(file);
    // Text is read again in full, since the head ends at 64 KB.
    case DocumentKind::kText: return TextPages(ReadAll(file), options.linesPerPage);
    case DocumentKind::kUnknown: break;
  }
  return Conversion::Failure("is not a kind of file that can be faxed (PDF, PostScript, PNG, JPEG, TIFF, PCX or text)");
}

}  // namespace convert
