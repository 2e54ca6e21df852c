#include "apps/convert/postscript_pages.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "apps/convert/pdf_pages.h"
#include "apps/convert/renderer_process.h"
#include "platform/host/descriptor.h"

namespace convert {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMostSaid = 64 * 1024;
// Said by ghostscript at the end of every page (the page device's EndPage
// procedure, as it is by default, and the word).
constexpr std::string_view kPageWord = "%%RIXO-PAGE\n";
constexpr const char* kCountPages =
    "<< /EndPage { exch pop 2 ne dup { (%%RIXO-PAGE\\n) print flush } if } bind >> setpagedevice";

bool IsEps(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string first;
  std::getline(in, first);
  return first.find("EPSF") != std::string::npos;
}

// A folder of this process's own for ghostscript's scratch files, removed
// with it (and by the renderer's keeper when ghostscript ends).
class PrivateFolder {
 public:
  PrivateFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/rixo-ps-XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~PrivateFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The PDF goes into a file that has no name in any folder, so nothing of the
// document is left behind when this process is killed.
int UnnamedFile(const std::filesystem::path& folder) {
  const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return fd;
  std::string pattern = (folder / "document-XXXXXX").string();
  const int named = mkostemp(pattern.data(), O_CLOEXEC);
  if (named >= 0) unlink(pattern.c_str());
  return named;
}

// Ghostscript reads the document and writes the PDF through descriptors it
// is given (4 and 5): a document named /dev/fd/N (as a print job's is) is
// then this process's N, not ghostscript's.
constexpr const char* kPdfOut = "-sOutputFile=/dev/fd/4";
constexpr const char* kDocumentIn = "/dev/fd/5";

std::vector<std::string> GhostscriptArgs(const std::filesystem::path& file) {
  std::vector<std::string> args = {FAX_GHOSTSCRIPT, "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dNOPROMPT",
                                   "-sDEVICE=pdfwrite", kPdfOut};
  if (IsEps(file)) args.push_back("-dEPSCrop");  // the page is the picture's box, fitted as any page
  args.insert(args.end(), {"-c", kCountPages, "-f", kDocumentIn});
  return args;
}

// The first error ghostscript printed, else its first line.
std::string FirstError(const std::string& said) {
  std::size_t at = said.find("Error:");
  if (at == std::string::npos) at = said.find_first_not_of(" \r\n");
  if (at == std::string::npos) return "";
  const std::size_t end = said.find_first_of("\r\n", at);
  return said.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// Ghostscript's run, told by what it says: each page ended restarts the
// page's time.
class Interpretation {
 public:
  Interpretation(RendererProcess& gs, const ConvertLimits& limits) : gs_(gs), limits_(limits) {}

  // The error, or empty when ghostscript made the PDF.
  std::string Run() {
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(limits_.pageSeconds);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return Stop(TooSlow());
      pollfd said{gs_.Messages(), POLLIN, 0};
      const int ready = poll(&said, 1, static_cast<int>(left));
      if (ready < 0 && errno != EINTR) return Stop("cannot be rendered");
      if (ready <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(gs_.Messages(), buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      if (said_.size() < kMostSaid) said_.append(buffer, static_cast<std::size_t>(n));
      const int ended = CountPages();
      if (ended > pages_) deadline = Clock::now() + std::chrono::seconds(limits_.pageSeconds);
      pages_ = ended;
      if (pages_ > limits_.mostPages) return Stop(TooManyPages(limits_, limits_.mostPages + 1, true));
    }
    if (!gs_.Succeeded()) return Failed();
    return pages_ == 0 ? "is PostScript that makes no page" : "";
  }

 private:
  int CountPages() {
    int count = 0;
    for (std::size_t at = said_.find(kPageWord); at != std::string::npos; at = said_.find(kPageWord, at + 1)) ++count;
    return count;
  }
  std::string Stop(const std::string& why) {
    gs_.Kill();
    gs_.Succeeded();
    return why;
  }
  std::string TooSlow() const {
    return "has a page (" + std::to_string(pages_ + 1) + ") that takes longer than " + Seconds(limits_.pageSeconds) +
           " to render (page-seconds in CAS.INI)";
  }
  std::string Failed() const {
    if (said_.find("VMerror") != std::string::npos || said_.find("limitcheck") != std::string::npos)
      return "needs more memory to render than the " + std::to_string(limits_.rendererMegabytes) +
             " MB allowed (renderer-megabytes in CAS.INI)";
    std::string text = said_;
    for (std::size_t at; (at = text.find(kPageWord)) != std::string::npos;) text.erase(at, kPageWord.size());
    const std::string first = FirstError(text);
    return "is not PostScript that can be read" + (first.empty() ? "" : " (" + first + ")");
  }

  RendererProcess& gs_;
  const ConvertLimits& limits_;
  std::string said_;
  int pages_ = 0;
};

}  // namespace

std::string PostScriptPages(const std::filesystem::path& file, const ConvertOptions& options, const PageTaker& take) {
  const PrivateFolder folder;
  if (folder.Path().empty()) return "cannot be rendered (no temporary folder)";
  const host::Descriptor pdf(UnnamedFile(folder.Path()));
  const host::Descriptor document(open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (pdf.Get() < 0) return "cannot be rendered (no temporary file)";
  if (document.Get() < 0) return std::string("cannot be read (") + std::strerror(errno) + ")";
  const std::size_t memory = static_cast<std::size_t>(options.limits.rendererMegabytes) << 20;
  std::string error;
  std::optional<RendererProcess> gs = RendererProcess::Start(GhostscriptArgs(file), memory, error,
                                                             {{pdf.Get(), document.Get()}, folder.Path()});
  if (!gs) return error;
  if (std::string why = Interpretation(*gs, options.limits).Run(); !why.empty()) return why;
  std::string rendered = PdfPages("/proc/self/fd/" + std::to_string(pdf.Get()), options, take);
  if (rendered.starts_with("is not a PDF")) return "is not PostScript that can be read";
  return rendered;
}

}  // namespace convert
