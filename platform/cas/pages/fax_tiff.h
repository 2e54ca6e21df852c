#pragma once
// TIFF Class F files: how pages go onto the T.30 line and what a remote
// station keeps of the pages it received.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cas/pages/fax_coding.h"
#include "platform/cas/pages/pcx.h"

namespace cas {

// Fine-resolution pages, T.4 two-dimensional coding unless told otherwise
// (T.6 makes a TIFF that is not Class F). False when the file could not be
// written.
bool WriteFaxTiff(const std::filesystem::path& file, const std::vector<Bitmap>& pages,
                  FaxCoding coding = FaxCoding::kT4TwoD);
// The same for pages made as they are coded, several at once: page i is
// draw(i), held only while it is coded. False also when a page cannot be
// made (draw gives nothing).
using DrawPage = std::function<std::unique_ptr<PageChanges>(std::size_t index)>;
bool WriteFaxTiff(const std::filesystem::path& file, std::size_t pages, const DrawPage& draw,
                  FaxCoding coding = FaxCoding::kT4TwoD);
// Every page of a bilevel TIFF; nothing when it cannot be read.
std::optional<std::vector<Bitmap>> ReadFaxTiff(const std::filesystem::path& file);

// A fax TIFF as read back: pages of either fax resolution and who sent
// them, in the tags a fax viewer shows (the sender's identification as the
// image description, as fax software writes it).
struct FaxDocument {
  std::vector<Bitmap> pages;
  std::vector<int> verticalDpi;  // per page: 196 fine, 98 normal
  std::string senderIdent;
  std::string senderNumber;      // TIFF's artist; empty when not known
  std::string dateTime;          // "YYYY:MM:DD HH:MM:SS"
};

// A page of a received fax coded once for each file the inbox keeps: T.4
// two-dimensional for its TIFF Class F, T.6 for its PDF. A fax of many pages
// is held as these codes while its files are written, never as bitmaps.
struct CodedFaxPage {
  int width = 0, height = 0;
  int verticalDpi = 196;
  std::vector<std::uint8_t> t4;  // as the TIFF strip holds it
  std::vector<std::uint8_t> t6;  // as PDF's CCITT filter takes it
};
CodedFaxPage CodeFaxPage(const Bitmap& page, int verticalDpi);

struct CodedFax {
  std::vector<CodedFaxPage> pages;
  std::string senderIdent;
  std::string senderNumber;  // TIFF's artist; empty when not known
  std::string dateTime;      // "YYYY:MM:DD HH:MM:SS"
};

// Into a descriptor open for reading and writing, which it closes. False
// when the file could not be written.
bool WriteFaxTiff(int fd, const CodedFax& fax);
// Every page of a bilevel TIFF with its resolution and tags.
std::optional<FaxDocument> ReadFaxDocument(const std::filesystem::path& file);

}  // namespace cas
