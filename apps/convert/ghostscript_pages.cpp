#include "apps/convert/ghostscript_pages.h"

#include <algorithm>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "apps/convert/binarize.h"
#include "apps/convert/ghostscript.h"
#include "apps/convert/pdf_page_count.h"
#include "apps/convert/pgm_stream.h"
#include "platform/cas/pages/pcx.h"

namespace convert {

namespace {

constexpr int kMostRenderers = 4;
constexpr int kPagesPerRenderer = 2;  // fewer are not worth a run of their own

bool IsEps(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string first;
  std::getline(in, first);
  return first.find("EPSF") != std::string::npos;
}

struct Rendered {
  std::vector<PicturePage> pages;
  bool ran = false;
  std::string said;
};

// Pages from first to last (0: to the end) at the fax page's size; fit is
// the option that fits each page of this kind of document to it (turned
// when that fits better). Each page is made bilevel on a thread of its own
// while ghostscript renders the next.
Rendered Render(const std::filesystem::path& file, const std::string& fit, int first = 0, int last = 0) {
  std::vector<std::string> args = {
      "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw", "-r204x196",
      "-g" + std::to_string(cas::kFaxWidth) + "x" + std::to_string(cas::kFineRows), "-dFIXEDMEDIA", fit};
  if (first > 0) args.insert(args.end(), {"-dFirstPage=" + std::to_string(first), "-dLastPage=" + std::to_string(last)});
  args.push_back("-f" + std::filesystem::absolute(file).string());
  std::vector<std::future<cas::Bitmap>> bilevel;
  PgmStream stream([&](GrayImage&& page) {
    bilevel.push_back(std::async(std::launch::async, [grey = std::move(page)] {
      return Binarize(GrayView::Of(grey), cas::kFaxWidth);
    }));
  });
  const GhostscriptRun run = RunGhostscript(args, [&](std::string_view bytes) { stream.Feed(bytes); });
  Rendered result;
  for (auto& page : bilevel) result.pages.push_back({page.get(), 196});
  result.ran = run.ok && stream.Whole();
  result.said = run.said;
  return result;
}

// Clang 14's sanitizer runtimes are not fork-safe: a child forked while
// another thread holds their allocator's lock hangs. Under them one run
// forks before any other thread is there.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define FAX_FORK_UNDER_SANITIZER 1
#endif
#endif
#ifdef FAX_FORK_UNDER_SANITIZER
constexpr bool kForkBesideThreads = false;
#else
constexpr bool kForkBesideThreads = true;
#endif

int Workers(const ConvertOptions& options, int pages) {
  if (!kForkBesideThreads) return 1;
  const int cores = options.threads > 0 ? options.threads
                                        : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return std::clamp(std::min(cores, kMostRenderers), 1, std::max(1, pages / kPagesPerRenderer));
}

// A PDF's pages in runs of their own, side by side, joined in order.
Rendered RenderInParts(const std::filesystem::path& file, const ConvertOptions& options) {
  const int count = PdfPageCount(file);
  const int parts = Workers(options, count);
  if (parts <= 1) return Render(file, "-dPDFFitPage");
  std::vector<std::future<Rendered>> runs;
  for (int part = 0; part < parts; ++part) {
    const int first = count * part / parts + 1, last = count * (part + 1) / parts;
    runs.push_back(std::async(std::launch::async, [&file, first, last] { return Render(file, "-dPDFFitPage", first, last); }));
  }
  Rendered whole;
  whole.ran = true;
  for (auto& run : runs) {
    Rendered part = run.get();
    whole.ran = whole.ran && part.ran;
    if (whole.said.empty()) whole.said = part.said;
    for (PicturePage& page : part.pages) whole.pages.push_back(std::move(page));
  }
  return whole;
}

Conversion Pages(Rendered rendered, const std::string& kind) {
  if (!rendered.ran || rendered.pages.empty()) {
    std::string why = "is not " + kind + " that can be read";
    if (!rendered.said.empty()) why += " (" + rendered.said + ")";
    return Conversion::Failure(why);
  }
  Conversion result;
  for (PicturePage& page : rendered.pages) result.pages.emplace_back(std::move(page));
  return result;
}

}  // namespace

Conversion PdfPages(const std::filesystem::path& file, const ConvertOptions& options) {
  return Pages(RenderInParts(file, options), "a PDF");
}

Conversion PostScriptPages(const std::filesystem::path& file, const ConvertOptions&) {
  return Pages(Render(file, IsEps(file) ? "-dEPSFitPage" : "-dPSFitPage"), "PostScript");
}

}  // namespace convert
