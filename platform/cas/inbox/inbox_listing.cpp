/*
 * Lists a folder of received faxes by opening each TIFF whose name begins with a date and time,
 * reading sender, time and page count from its tags, and sorting the results newest first. The
 * name only decides whether a file is opened; the entry's texts come from the tags. Nothing is
 * cached, so each call reads the folder again, and a TIFF that cannot be opened is left out
 * without an error.
 */
#include "platform/cas/inbox/inbox_listing.h"

#include <tiffio.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <memory>

namespace cas {

namespace {

namespace fs = std::filesystem;

struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// Copied because libtiff owns the text and frees it on close; a missing tag gives an empty string.
std::string Tag(TIFF* tiff, ttag_t tag) {
  const char* text = nullptr;
  return TIFFGetField(tiff, tag, &text) && text ? std::string(text) : std::string();
}

// "2026-12-22_14-05-09_": what every inbox name begins with.
bool InboxName(const std::string& name) {
  static const std::string shape = "dddd-dd-dd_dd-dd-dd_";
  if (name.size() <= shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i)
    if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(name[i])) : name[i] != shape[i]) return false;
  return true;
}

std::optional<InboxEntry> ReadEntry(const fs::path& tiffPath) {
  // Both handlers are process-wide, so libtiff stays silent for its other callers too.
  TIFFSetErrorHandler(nullptr);
  TIFFSetWarningHandler(nullptr);
  std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpen(tiffPath.c_str(), "r"));
  if (!tiff) return std::nullopt;
  InboxEntry entry;
  entry.tiff = tiffPath;
  entry.ident = Tag(tiff.get(), TIFFTAG_IMAGEDESCRIPTION);
  entry.number = Tag(tiff.get(), TIFFTAG_ARTIST);
  entry.dateTime = Tag(tiff.get(), TIFFTAG_DATETIME);
  // The tag's 2026:12:22 14:05:09 has 19 characters; changing positions 4 and 7 gives 2026-12-22
  // 14:05:09.
  if (entry.dateTime.size() == 19) entry.dateTime[4] = entry.dateTime[7] = '-';
  entry.pages = TIFFNumberOfDirectories(tiff.get());
  fs::path pdf = tiffPath;
  pdf.replace_extension(".pdf");
  std::error_code ec;
  if (fs::exists(pdf, ec)) entry.pdf = pdf;
  return entry;
}

}  // namespace

fs::path DefaultInboxFolder() {
  // A relative XDG_DATA_HOME is ignored in favour of HOME; with neither usable the path is empty.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') return fs::path(data) / "rixo" / "Inbox";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "share" / "rixo" / "Inbox";
  return {};
}

std::vector<InboxEntry> ListInbox(const fs::path& folder) {
  std::vector<InboxEntry> entries;
  std::error_code ec;
  for (const fs::directory_entry& file : fs::directory_iterator(folder, ec)) {
    const std::string name = file.path().filename().string();
    if (file.path().extension() != ".tif" || !InboxName(name)) continue;
    if (std::optional<InboxEntry> entry = ReadEntry(file.path())) entries.push_back(std::move(*entry));
  }
  std::sort(entries.begin(), entries.end(), [](const InboxEntry& a, const InboxEntry& b) {
    // Fixed-width dates sort correctly as text, and entries without a date come last.
    return a.dateTime != b.dateTime ? a.dateTime > b.dateTime : a.tiff.filename() > b.tiff.filename();
  });
  return entries;
}

}  // namespace cas
