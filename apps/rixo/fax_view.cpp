#include "apps/rixo/fax_view.h"

#include <chafa.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/cas/pages/pcx.h"

extern char** environ;

namespace rixo {

namespace {

constexpr double kHorizontalDpi = 204;
constexpr double kCellAspect = 2.0;  // a terminal cell is about twice as high as wide
constexpr int kCellWidth = 10, kCellHeight = 20;  // pixels of a cell for sixels and kitty

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool StartsWith(const std::vector<std::uint8_t>& bytes, std::string_view magic) {
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin(),
                                                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

struct ChafaFree {
  void operator()(ChafaCanvasConfig* c) const { chafa_canvas_config_unref(c); }
  void operator()(ChafaCanvas* c) const { chafa_canvas_unref(c); }
  void operator()(ChafaSymbolMap* m) const { chafa_symbol_map_unref(m); }
  void operator()(ChafaTermInfo* t) const { chafa_term_info_unref(t); }
};

// The part of the page in the view port as grey pixels, at most about the
// detail the port can show: each output pixel is the share of ink under it.
std::vector<std::uint8_t> Region(const cas::Bitmap& page, double x0, double y0, double w, double h, int outW, int outH) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(outW) * outH * 4, 255);
  for (int oy = 0; oy < outH; ++oy) {
    const int ya = static_cast<int>(y0 + h * oy / outH), yb = std::max(ya + 1, static_cast<int>(y0 + h * (oy + 1) / outH));
    for (int ox = 0; ox < outW; ++ox) {
      const int xa = static_cast<int>(x0 + w * ox / outW), xb = std::max(xa + 1, static_cast<int>(x0 + w * (ox + 1) / outW));
      int ink = 0, all = 0;
      for (int y = ya; y < yb && y < page.Height(); ++y)
        for (int x = xa; x < xb && x < page.Width(); ++x, ++all) ink += page.Black(x, y);
      const auto grey = static_cast<std::uint8_t>(all ? 255 - 255 * ink / all : 255);
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(oy) * outW + ox) * 4];
      p[0] = p[1] = p[2] = grey;
    }
  }
  return rgba;
}

ChafaPixelMode PixelMode(ViewMode mode) {
  switch (mode) {
    case ViewMode::kSixels: return CHAFA_PIXEL_MODE_SIXELS;
    case ViewMode::kKitty: return CHAFA_PIXEL_MODE_KITTY;
    default: return CHAFA_PIXEL_MODE_SYMBOLS;
  }
}

}  // namespace

FaxPages LoadFaxPages(const std::filesystem::path& file) {
  FaxPages pages;
  std::filesystem::path source = file;
  std::vector<std::uint8_t> bytes = ReadAll(file);
  if (bytes.empty() && !std::filesystem::exists(file)) {
    pages.error = file.string() + " cannot be read";
    return pages;
  }
  // A PDF of the inbox is shown through its TIFF twin, which holds the same pages.
  if (StartsWith(bytes, "%PDF")) {
    source.replace_extension(".tif");
    if (!std::filesystem::exists(source)) {
      pages.error = file.string() + " is a PDF without the TIFF of the same name beside it, as the inbox keeps them";
      return pages;
    }
    bytes = ReadAll(source);
  }
  if (StartsWith(bytes, "II*") || StartsWith(bytes, "MM\0*")) {
    if (std::optional<cas::FaxDocument> read = cas::ReadFaxDocument(source)) pages.document = std::move(*read);
  } else if (std::optional<cas::Bitmap> page = cas::DecodePcx(bytes)) {
    cas::PcxHeader header{};
    std::copy_n(bytes.begin(), sizeof header, reinterpret_cast<std::uint8_t*>(&header));
    pages.document.pages.push_back(std::move(*page));
    pages.document.verticalDpi.push_back(header.vDpi < 147 ? 98 : 196);
  }
  if (pages.document.pages.empty()) pages.error = file.string() + " is not a fax page (TIFF Class F or bilevel PCX)";
  return pages;
}

ViewMode DetectViewMode() {
  std::unique_ptr<ChafaTermInfo, ChafaFree> info(chafa_term_db_detect(chafa_term_db_get_default(), environ));
  if (!info) return ViewMode::kSymbols;
  if (chafa_term_info_have_seq(info.get(), CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1)) return ViewMode::kKitty;
  if (chafa_term_info_have_seq(info.get(), CHAFA_TERM_SEQ_BEGIN_SIXELS)) return ViewMode::kSixels;
  return ViewMode::kSymbols;
}

std::string DrawPage(const cas::Bitmap& page, int verticalDpi, const ViewPort& port, ViewMode mode) {
  // Cells per inch of paper that fit the whole page, then the zoom on top.
  const double widthIn = page.Width() / kHorizontalDpi, heightIn = page.Height() / static_cast<double>(verticalDpi);
  const double fit = std::min(port.columns / widthIn, port.rows * kCellAspect / heightIn);
  const double scale = fit * std::max(1.0, port.zoom);  // columns per inch
  const int columns = std::max(1, std::min(port.columns, static_cast<int>(widthIn * scale)));
  const int rows = std::max(1, std::min(port.rows, static_cast<int>(heightIn * scale / kCellAspect)));
  // The page pixels under the canvas.
  const double w = columns / scale * kHorizontalDpi, h = rows * kCellAspect / scale * verticalDpi;
  const double x0 = std::clamp(port.left * page.Width(), 0.0, std::max(0.0, page.Width() - w));
  const double y0 = std::clamp(port.top * page.Height(), 0.0, std::max(0.0, page.Height() - h));
  const bool graphics = mode != ViewMode::kSymbols;
  const int outW = std::max(1, std::min(static_cast<int>(w), columns * (graphics ? kCellWidth : 8)));
  const int outH = std::max(1, std::min(static_cast<int>(h), rows * (graphics ? kCellHeight : 16)));
  const std::vector<std::uint8_t> rgba = Region(page, x0, y0, w, h, outW, outH);

  std::unique_ptr<ChafaSymbolMap, ChafaFree> symbols(chafa_symbol_map_new());
  chafa_symbol_map_add_by_tags(symbols.get(), static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
  std::unique_ptr<ChafaCanvasConfig, ChafaFree> config(chafa_canvas_config_new());
  chafa_canvas_config_set_geometry(config.get(), columns, rows);
  chafa_canvas_config_set_cell_geometry(config.get(), kCellWidth, kCellHeight);
  chafa_canvas_config_set_symbol_map(config.get(), symbols.get());
  chafa_canvas_config_set_pixel_mode(config.get(), PixelMode(mode));
  // Symbols in the terminal's own two colours: paper is drawn in its
  // foreground (light on the usual dark terminal), ink is left blank, and
  // the page reads the same wherever its text is copied.
  chafa_canvas_config_set_canvas_mode(config.get(), graphics ? CHAFA_CANVAS_MODE_TRUECOLOR : CHAFA_CANVAS_MODE_FGBG);
  std::unique_ptr<ChafaCanvas, ChafaFree> canvas(chafa_canvas_new(config.get()));
  chafa_canvas_draw_all_pixels(canvas.get(), CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), outW, outH, outW * 4);
  std::unique_ptr<ChafaTermInfo, ChafaFree> info(chafa_term_db_detect(chafa_term_db_get_default(), environ));
  GString* printed = chafa_canvas_print(canvas.get(), info.get());
  std::string out(printed->str, printed->len);
  g_string_free(printed, TRUE);
  return out;
}

}  // namespace rixo
