#include "apps/convert/ghostscript_pages.h"

#include <algorithm>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "apps/convert/binarize.h"
#include "apps/convert/ghostscript.h"
#include "apps/convert/pgm_stream.h"
#include "platform/cas/pcx.h"

namespace convert {

namespace {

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

// Pages at the fax page's size; fit is the option that fits each page of
// this kind of document to it (turned when that fits better).
Rendered Render(const std::filesystem::path& file, const std::string& fit) {
  const std::vector<std::string> args = {
      "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw", "-r204x196",
      "-g" + std::to_string(cas::kFaxWidth) + "x" + std::to_string(cas::kFineRows), "-dFIXEDMEDIA", fit,
      "-f" + std::filesystem::absolute(file).string()};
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

Conversion PdfPages(const std::filesystem::path& file, const ConvertOptions&) {
  return Pages(Render(file, "-dPDFFitPage"), "a PDF");
}

Conversion PostScriptPages(const std::filesystem::path& file, const ConvertOptions&) {
  return Pages(Render(file, IsEps(file) ? "-dEPSFitPage" : "-dPSFitPage"), "PostScript");
}

}  // namespace convert
