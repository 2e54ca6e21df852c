/*
 * Turns one document into fax pages, choosing the converter by the file's first bytes.
 * ConvertDocument has ReadHead check the file and read its head, then passes the path on, so a
 * converter opens the file afresh. Pages go one at a time to the caller's taker, and a refusal
 * from it ends the PCX, text and single-picture conversions here. Errors travel as strings that
 * finish a sentence begun with the file's name, empty meaning success. The second overload gathers
 * the pages into a Conversion.
 */
#include "apps/convert/convert.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "apps/convert/image_files.h"
#include "apps/convert/pdf_pages.h"
#include "apps/convert/postscript_pages.h"
#include "apps/convert/text_pages.h"
#include "apps/convert/tiff_pages.h"
#include "apps/convert/unicode_text.h"

namespace convert {

namespace {

constexpr std::size_t kHeadBytes = 64 * 1024;
// A text of more than this would make far more pages than a send takes.
constexpr std::size_t kMostTextBytes = 64 << 20;

// Reads errno, so it has to be called straight after the call that failed.
std::string Failed(const char* what) { return std::string(what) + " (" + std::strerror(errno) + ")"; }

// An open file, closed at the end of its scope.
class File {
 public:
  // A failed open leaves fd_ negative, which callers test through fd() before reading.
  explicit File(const std::filesystem::path& path) : fd_(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
  ~File() {
    if (fd_ >= 0) close(fd_);
  }
  // A copy would close the same descriptor twice.
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Up to most bytes from the start of the file.
bool ReadUpTo(int fd, std::size_t most, std::string& bytes) {
  // A file shorter than most still counts as success; on a read error, false comes back with bytes
  // holding what arrived before it.
  bytes.clear();
  std::vector<char> buffer(1 << 16);
  while (bytes.size() < most) {
    // The smaller of the two sizes keeps bytes from ever growing past most.
    const ssize_t n = read(fd, buffer.data(), std::min(buffer.size(), most - bytes.size()));
    // A signal came before any data did, so the read is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    bytes.append(buffer.data(), static_cast<std::size_t>(n));
  }
  return true;
}

// head may be used only when error is empty.
struct Contents {
  std::string head;
  std::size_t size = 0;
  std::string error;
};

// Only a plain file is read: a FIFO or a device would keep the send waiting.
// Opened without waiting, so that a FIFO with no writer is refused too.
Contents ReadHead(const std::filesystem::path& path) {
  std::error_code ec;
  // With ec given, a missing path yields false instead of throwing, and the open below then
  // reports the reason.
  if (std::filesystem::is_directory(path, ec)) return {{}, 0, "is a folder, not a file"};
  const File file(path);
  if (file.fd() < 0) return {{}, 0, Failed("cannot be opened")};
  struct stat st {};
  // Asks about the descriptor rather than the path, so what is checked is the very file that is
  // read next.
  if (fstat(file.fd(), &st) != 0) return {{}, 0, Failed("cannot be read")};
  if (!S_ISREG(st.st_mode)) return {{}, 0, "is not a plain file (a FIFO, a device or a socket), so it cannot be faxed"};
  Contents contents;
  contents.size = static_cast<std::size_t>(st.st_size);
  // Not waiting was wanted for the open alone; clearing the flags makes the reads ordinary
  // blocking ones.
  if (fcntl(file.fd(), F_SETFL, 0) != 0 || !ReadUpTo(file.fd(), kHeadBytes, contents.head))
    contents.error = Failed("cannot be read");
  else if (contents.head.empty())
    contents.error = "is empty";
  return contents;
}

// Asks for one byte beyond most to tell a file that just fits from a longer one: with most 10, a
// file of 10 bytes is whole, while one of 12 gives 11 bytes and whole false.
std::string ReadAll(const std::filesystem::path& path, std::size_t most, bool& whole) {
  const File file(path);
  std::string bytes;
  whole = file.fd() >= 0 && ReadUpTo(file.fd(), most + 1, bytes) && bytes.size() <= most;
  return bytes;
}

std::string Pictured(const ImageRead& read, const ConvertLimits& limits, const PageTaker& take) {
  if (!read.image) return read.error;
  // Counted before the first page is handed over, so a picture with too many pages gives the taker
  // none.
  const int pages = PictureFaxPages(*read.image);
  if (pages > limits.mostPages) return TooManyPages(limits, pages);
  for (int page = 0; page < pages; ++page)
    if (!take(PictureOnFaxPage(*read.image, page))) return "was not taken whole";
  return "";
}

std::string PcxPage(const std::filesystem::path& path, const ConvertLimits& limits, const PageTaker& take) {
  bool whole = false;
  const std::string bytes = ReadAll(path, cas::kPcxMostFileBytes, whole);
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  std::optional<cas::Bitmap> page = cas::DecodePcx(data);
  if (!page) return "is a PCX picture that is not black and white, or is damaged";
  cas::PcxHeader header;
  std::memcpy(&header, bytes.data(), sizeof header);
  // The header's vertical resolution is brought to one of two values: 200 becomes 196, 100 becomes
  // 98.
  std::vector<PicturePage> pages = FaxPagesOf({std::move(*page), header.vDpi >= 150 ? 196 : 98});
  if (static_cast<int>(pages.size()) > limits.mostPages) return TooManyPages(limits, static_cast<int>(pages.size()));
  for (PicturePage& p : pages)
    if (!take(std::move(p))) return "was not taken whole";
  return "";
}

std::string Text(const std::filesystem::path& path, const ConvertOptions& options, const PageTaker& take) {
  bool whole = false;
  const std::string text = ReadAll(path, kMostTextBytes, whole);
  if (!whole) return "is a text too long to fax (more than " + std::to_string(kMostTextBytes >> 20) + " MB)";
  // This path gets the options and the taker itself, so the page count below covers only the other
  // texts.
  if (NeedsOwnSetting(text)) return SetUnicodeText(text, options, take);
  Conversion pages = TextPages(text, options.linesPerPage);
  if (static_cast<int>(pages.pages.size()) > options.limits.mostPages)
    return TooManyPages(options.limits, static_cast<int>(pages.pages.size()));
  for (FaxPage& page : pages.pages)
    if (!take(std::move(page))) return "was not taken whole";
  return "";
}

}  // namespace

std::string TooManyPages(const ConvertLimits& limits, int pages, bool atLeast) {
  // With sendPages 100 and mostPages 90, before is 10, and 95 pages read "has 95 pages, which with
  // the 10 before it are more than the 100 a send takes". With atLeast, pages is the first number
  // over the limit, so 91 is told as "more than 90".
  const int before = limits.sendPages - limits.mostPages;
  std::string said = "has " + std::string(atLeast ? "more than " : "") + std::to_string(atLeast ? pages - 1 : pages) +
                     " pages, ";
  if (before > 0) said += "which with the " + std::to_string(before) + " before it are ";
  return said + "more than the " + std::to_string(limits.sendPages) + " a send takes (send-pages in CAS.INI)";
}

std::string Seconds(int seconds) { return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds"); }

std::string ConvertDocument(const std::filesystem::path& file, const ConvertOptions& options, const PageTaker& take) {
  const Contents contents = ReadHead(file);
  if (!contents.error.empty()) return contents.error;
  // A view into contents, which must outlive it.
  const std::span<const std::uint8_t> head(reinterpret_cast<const std::uint8_t*>(contents.head.data()), contents.head.size());
  switch (KindOf(head)) {
    case DocumentKind::kPdf: return PdfPages(file, options, take);
    case DocumentKind::kPostScript: return PostScriptPages(file, options, take);
    case DocumentKind::kPng: return Pictured(ReadPng(file), options.limits, take);
    case DocumentKind::kJpeg: return Pictured(ReadJpeg(file), options.limits, take);
    case DocumentKind::kTiff: return TiffPages(file, options.limits, take);
    case DocumentKind::kPcx: return PcxPage(file, options.limits, take);
    case DocumentKind::kText: return Text(file, options, take);
    case DocumentKind::kUnknown: break;
  }
  return "is not a kind of file that can be faxed (PDF, PostScript, PNG, JPEG, TIFF, PCX or text)";
}

Conversion ConvertDocument(const std::filesystem::path& file, const ConvertOptions& options) {
  Conversion result;
  result.error = ConvertDocument(file, options, [&](FaxPage&& page) {
    result.pages.push_back(std::move(page));
    return true;
  });
  // Pages may have been taken before the error arose; they are dropped, so a failed result carries
  // none.
  if (result.Failed()) result.pages.clear();
  return result;
}

}  // namespace convert
