#include "platform/cas/inbox/inbox_files.h"

#include <fcntl.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/cas/pages/fax_pdf.h"
#include "platform/cas/pages/fax_tiff.h"
#include "platform/cas/pages/parallel.h"
#include "platform/cas/pages/pcx.h"
#include "platform/host/durable_file.h"

namespace cas {

namespace {

namespace fs = std::filesystem;

constexpr int kMostTwins = 999;  // faxes of one second from one sender

std::string TwoDigits(int n) { return std::string(1, char('0' + n / 10 % 10)) + char('0' + n % 10); }

std::string TiffDateTime(const pc::DateTime& t) {
  return std::to_string(t.year) + ":" + TwoDigits(t.month) + ":" + TwoDigits(t.day) + " " + TwoDigits(t.hour) + ":" +
         TwoDigits(t.minute) + ":" + TwoDigits(t.second);
}

// Only letters, digits, + and - of the identification reach the name; the
// rest become single underscores, so no name leaves the folder or hides.
std::string NamePart(const std::string& ident) {
  std::string out;
  for (unsigned char c : ident) {
    const bool plain = std::isalnum(c) || c == '+' || c == '-';
    if (plain)
      out.push_back(static_cast<char>(c));
    else if (!out.empty() && out.back() != '_')
      out.push_back('_');
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out.empty() ? "UNKNOWN" : out;
}

// Each page is read and coded for both files on its own, in parallel, so
// that only the pages being coded are ever held as bitmaps.
std::optional<CodedFax> CodePages(const ReceivedFax& fax, std::string& error) {
  CodedFax coded;
  coded.pages.resize(fax.pages.size());
  std::vector<char> read(fax.pages.size(), 0);
  ForEachInParallel(fax.pages.size(), [&](std::size_t i) {
    std::ifstream in(fax.pages[i], std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const std::optional<Bitmap> page = DecodePcx(bytes);
    if (!page) return;
    PcxHeader header{};
    std::copy_n(bytes.begin(), sizeof header, reinterpret_cast<std::uint8_t*>(&header));
    coded.pages[i] = CodeFaxPage(*page, header.vDpi < 147 ? 98 : 196);
    read[i] = 1;
  });
  for (std::size_t i = 0; i < read.size(); ++i) {
    if (!read[i]) {
      error = "received page " + fax.pages[i].filename().string() + " cannot be read";
      return std::nullopt;
    }
  }
  coded.senderIdent = fax.remoteIdent;
  coded.senderNumber = fax.remoteNumber;
  coded.dateTime = TiffDateTime(fax.receivedAt);
  return coded;
}

struct Reserved {
  int tiff = -1, pdf = -1;
  fs::path tiffPath, pdfPath;
};

// libtiff reads back what it wrote: the file is opened for both.

// Both names made at once, each only where no file is, so nothing is ever
// replaced, not even by a second workstation writing the same folder.
std::optional<Reserved> Reserve(const fs::path& folder, const std::string& base) {
  for (int n = 1; n <= kMostTwins; ++n) {
    const std::string name = n == 1 ? base : base + "_" + std::to_string(n);
    Reserved r{-1, -1, folder / (name + ".tif"), folder / (name + ".pdf")};
    r.tiff = host::CreateNew(r.tiffPath, O_RDWR);
    if (r.tiff < 0) {
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    r.pdf = host::CreateNew(r.pdfPath, O_RDWR);
    if (r.pdf >= 0) return r;
    const int why = errno;
    close(r.tiff);
    unlink(r.tiffPath.c_str());
    if (why != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

bool WritePdf(int fd, const CodedFax& fax, const std::string& title) {
  std::FILE* out = fdopen(fd, "wb");
  if (!out) {
    close(fd);
    return false;
  }
  const bool written = WriteFaxPdf(out, fax, title) && host::Flush(fd);
  return std::fclose(out) == 0 && written;
}

}  // namespace

std::string InboxBaseName(const pc::DateTime& t, const std::string& ident) {
  return std::to_string(t.year) + "-" + TwoDigits(t.month) + "-" + TwoDigits(t.day) + "_" + TwoDigits(t.hour) + "-" +
         TwoDigits(t.minute) + "-" + TwoDigits(t.second) + "_" + NamePart(ident);
}

// The names are made first: a full or missing folder is told before any
// page is coded.
KeptFax InboxFiles::Keep(const ReceivedFax& fax, const fs::path& folder) const {
  KeptFax kept;
  std::error_code ec;
  fs::create_directories(folder, ec);
  // A fax with pages missing says so in its name and title.
  const int came = static_cast<int>(fax.pages.size());
  const std::string shortfall = fax.pagesSent > came ? std::to_string(came) + " of " + std::to_string(fax.pagesSent) + " pages" : "";
  std::string base = InboxBaseName(fax.receivedAt, fax.remoteIdent);
  if (!shortfall.empty()) base += "_" + std::to_string(came) + "_of_" + std::to_string(fax.pagesSent) + "_pages";
  std::optional<Reserved> names = Reserve(folder, base);
  if (!names) {
    kept.error = "no new file can be made in " + folder.string();
    return kept;
  }
  const auto drop = [&] {
    fs::remove(names->tiffPath, ec);
    fs::remove(names->pdfPath, ec);
  };
  std::optional<CodedFax> coded = CodePages(fax, kept.error);
  if (!coded) {
    close(names->tiff);
    close(names->pdf);
    drop();
    kept.lasting = true;
    return kept;
  }
  std::string title = "Fax from " + (fax.remoteIdent.empty() ? std::string("an unknown sender") : fax.remoteIdent);
  if (!shortfall.empty()) title += ", " + shortfall + " came";
  const bool tiffWritten = WriteFaxTiff(names->tiff, *coded) && host::FlushFile(names->tiffPath);
  const bool pdfWritten = WritePdf(names->pdf, *coded, title);
  if (!tiffWritten || !pdfWritten) {
    drop();
    kept.error = "the fax cannot be written to " + folder.string();
    return kept;
  }
  kept.files = {names->tiffPath, names->pdfPath};
  return kept;
}

std::shared_ptr<const Inbox> MakeInboxFiles() { return std::make_shared<InboxFiles>(); }

}  // namespace cas
