/*
 * Opens a PDF with poppler, shares its pages out over several threads and turns each into a
 * bilevel fax page. With n threads, thread t renders pages t, t + n, t + 2n and so on, and writes
 * only those slots of a vector sized beforehand, so the slots need no lock. Once the helpers are
 * joined the slots are gathered in page order, and one empty slot fails the whole document.
 */
#include "apps/convert/pdf_pages.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <thread>

#include "apps/convert/binarize.h"
#include "apps/convert/page_fit.h"

namespace convert {

namespace {

constexpr int kMostThreads = 8;

// Null when poppler cannot load the file. The static is initialized once, and C++ makes other
// threads wait for that, so the helpers may call this at the same moment.
std::unique_ptr<poppler::document> OpenPdf(const std::filesystem::path& file) {
  // poppler's own complaints would go to standard error; the caller says
  // what matters in one line.
  static const bool quiet = [] {
    poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr);
    return true;
  }();
  (void)quiet;
  return std::unique_ptr<poppler::document>(poppler::document::load_from_file(file.string()));
}

bool Sideways(poppler::page::orientation_enum orientation) {
  return orientation == poppler::page::landscape || orientation == poppler::page::seascape;
}

std::optional<PicturePage> RenderPage(const poppler::document& document, const poppler::page_renderer& renderer, int index) {
  const std::unique_ptr<poppler::page> page(document.create_page(index));
  if (!page) return std::nullopt;
  const poppler::rectf box = page->page_rect();
  double width = box.width(), height = box.height();
  // The box does not take the page's own rotation into account, so a quarter turn swaps the sides
  // to the shape a reader sees.
  if (Sideways(page->orientation())) std::swap(width, height);
  if (width <= 0 || height <= 0) return std::nullopt;
  poppler::rotation_enum turn = poppler::rotate_0;
  if (width > height) {
    turn = poppler::rotate_90;
    std::swap(width, height);
  }
  // PDF sizes are in points, 72 to the inch: 612 x 792 becomes 8.5 x 11, and the fit's resolutions
  // come out per inch, as render_page takes them.
  const FaxFit fit = FitToFax(width / 72, height / 72);
  const poppler::image image = renderer.render_page(page.get(), fit.xDpi, fit.yDpi, -1, -1, -1, -1, turn);
  if (!image.is_valid() || image.format() != poppler::image::format_gray8) return std::nullopt;
  // The renderer's buffer is used as it is, cut to the size the fit allows.
  const GrayView rendered{reinterpret_cast<const std::uint8_t*>(image.const_data()), std::min(fit.width, image.width()),
                          std::min(fit.height, image.height()), image.bytes_per_row()};
  // The view owns no pixels, so image has to stay alive until Binarize returns.
  return PicturePage{Binarize(rendered, cas::kFaxWidth), 196};
}

void SetUp(poppler::page_renderer& renderer) {
  renderer.set_image_format(poppler::image::format_gray8);
  renderer.set_render_hint(poppler::page_renderer::antialiasing, false);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing, false);
  renderer.set_render_hint(poppler::page_renderer::text_hinting, true);
}

int ThreadCount(const ConvertOptions& options, int pages) {
  // hardware_concurrency may answer 0, hence at least 1. The clamp needs one page or more, which
  // PdfPages has checked; 8 threads for 3 pages become 3.
  int threads = options.threads > 0 ? options.threads
                                    : std::min<int>(kMostThreads, std::max(1u, std::thread::hardware_concurrency()));
  return std::clamp(threads, 1, pages);
}

}  // namespace

Conversion PdfPages(const std::filesystem::path& file, const ConvertOptions& options) {
  const std::unique_ptr<poppler::document> document = OpenPdf(file);
  if (!document) return Conversion::Failure("is not a PDF that can be read (damaged or cut off)");
  if (document->is_locked()) return Conversion::Failure("is a PDF protected by a password");
  const int count = document->pages();
  if (count <= 0) return Conversion::Failure("is a PDF without pages");

  // A poppler document is not shared between threads: each opens its own.
  std::vector<std::optional<PicturePage>> rendered(count);
  auto renderEvery = [&](const poppler::document& doc, int first, int step) {
    poppler::page_renderer renderer;
    SetUp(renderer);
    for (int i = first; i < count; i += step) rendered[i] = RenderPage(doc, renderer, i);
  };
  const int threads = ThreadCount(options, count);
  std::vector<std::jthread> helpers;
  // Counting starts at 1 because the calling thread renders share 0 itself, with the document
  // already open.
  for (int t = 1; t < threads; ++t)
    helpers.emplace_back([&, t] {
      // A helper that cannot open the file leaves its slots empty, and the loop below reports the
      // first of them.
      if (const std::unique_ptr<poppler::document> own = OpenPdf(file)) renderEvery(*own, t, threads);
    });
  renderEvery(*document, 0, threads);
  // Destroying a jthread joins it; the slots must not be read before this.
  helpers.clear();

  Conversion result;
  for (int i = 0; i < count; ++i) {
    if (!rendered[i]) return Conversion::Failure("has a page that cannot be rendered (page " + std::to_string(i + 1) + ")");
    result.pages.emplace_back(std::move(*rendered[i]));
  }
  return result;
}

}  // namespace convert
