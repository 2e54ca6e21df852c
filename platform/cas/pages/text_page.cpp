#include "platform/cas/pages/text_page.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/cas/pages/fax_coding.h"
#include "platform/text/cp437.h"

namespace cas {

namespace {

using Glyph = std::array<std::uint8_t, 7>;  // rows top down, bit 4 the leftmost dot

// Printable ASCII from the blank to the tilde.
constexpr std::array<Glyph, 95> kFont = {{
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04},
    {0x0A, 0x0A, 0x0A, 0x00, 0x00, 0x00, 0x00}, {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A},
    {0x04, 0x0F, 0x14, 0x0E, 0x05, 0x1E, 0x04}, {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03},
    {0x0C, 0x12, 0x14, 0x08, 0x15, 0x12, 0x0D}, {0x0C, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00},
    {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}, {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08},
    {0x00, 0x04, 0x15, 0x0E, 0x15, 0x04, 0x00}, {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00},
    {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}, {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}, {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00},
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
    {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}, {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x04, 0x08},
    {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02}, {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00},
    {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08}, {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04},
    {0x0E, 0x11, 0x01, 0x0D, 0x15, 0x15, 0x0E}, {0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11},
    {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}, {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E},
    {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}, {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F},
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}, {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F},
    {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}, {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}, {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11},
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}, {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11},
    {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}, {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},
    {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}, {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D},
    {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}, {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E},
    {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}, {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}, {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A},
    {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}, {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04},
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}, {0x0E, 0x08, 0x08, 0x08, 0x08, 0x08, 0x0E},
    {0x00, 0x10, 0x08, 0x04, 0x02, 0x01, 0x00}, {0x0E, 0x02, 0x02, 0x02, 0x02, 0x02, 0x0E},
    {0x04, 0x0A, 0x11, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F},
    {0x08, 0x04, 0x02, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x0E, 0x01, 0x0F, 0x11, 0x0F},
    {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x1E}, {0x00, 0x00, 0x0E, 0x10, 0x10, 0x11, 0x0E},
    {0x01, 0x01, 0x0D, 0x13, 0x11, 0x11, 0x0F}, {0x00, 0x00, 0x0E, 0x11, 0x1F, 0x10, 0x0E},
    {0x06, 0x09, 0x08, 0x1C, 0x08, 0x08, 0x08}, {0x00, 0x0F, 0x11, 0x11, 0x0F, 0x01, 0x0E},
    {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x11}, {0x04, 0x00, 0x0C, 0x04, 0x04, 0x04, 0x0E},
    {0x02, 0x00, 0x06, 0x02, 0x02, 0x12, 0x0C}, {0x10, 0x10, 0x12, 0x14, 0x18, 0x14, 0x12},
    {0x0C, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}, {0x00, 0x00, 0x1A, 0x15, 0x15, 0x11, 0x11},
    {0x00, 0x00, 0x16, 0x19, 0x11, 0x11, 0x11}, {0x00, 0x00, 0x0E, 0x11, 0x11, 0x11, 0x0E},
    {0x00, 0x00, 0x1E, 0x11, 0x1E, 0x10, 0x10}, {0x00, 0x00, 0x0D, 0x13, 0x0F, 0x01, 0x01},
    {0x00, 0x00, 0x16, 0x19, 0x10, 0x10, 0x10}, {0x00, 0x00, 0x0E, 0x10, 0x0E, 0x01, 0x1E},
    {0x08, 0x08, 0x1C, 0x08, 0x08, 0x09, 0x06}, {0x00, 0x00, 0x11, 0x11, 0x11, 0x13, 0x0D},
    {0x00, 0x00, 0x11, 0x11, 0x11, 0x0A, 0x04}, {0x00, 0x00, 0x11, 0x11, 0x15, 0x15, 0x0A},
    {0x00, 0x00, 0x11, 0x0A, 0x04, 0x0A, 0x11}, {0x00, 0x00, 0x11, 0x11, 0x0F, 0x01, 0x0E},
    {0x00, 0x00, 0x1F, 0x02, 0x04, 0x08, 0x1F}, {0x02, 0x04, 0x04, 0x08, 0x04, 0x04, 0x02},
    {0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}, {0x08, 0x04, 0x04, 0x02, 0x04, 0x04, 0x08},
    {0x00, 0x00, 0x08, 0x15, 0x02, 0x00, 0x00},
}};
constexpr Glyph kBox = {0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F};

// Dots of 3 x 4 pixels at 204 x 196 dpi: about 10 characters an inch.
constexpr int kDotWidth = 3, kDotHeight = 4;
constexpr int kCellWidth = 6 * kDotWidth;
constexpr int kLeft = 96, kTop = 72;
constexpr int kLinePitch = 9 * kDotHeight;

// Text is set at the size of a typed letter where the cell allows: larger
// letters would be no easier to read and cost the line more bits.
constexpr double kFontPoints = 10;

const Glyph& GlyphOf(unsigned char c) { return c >= 0x20 && c <= 0x7E ? kFont[c - 0x20] : kBox; }

void DrawGlyph(Bitmap& page, const Glyph& glyph, int left, int top, int dotHeight) {
  for (int row = 0; row < 7; ++row)
    for (int col = 0; col < 5; ++col)
      if (glyph[row] & (0x10 >> col))
        page.FillRect(left + col * kDotWidth, top + row * dotHeight, left + (col + 1) * kDotWidth - 1,
                      top + (row + 1) * dotHeight - 1);
}


// More lines than the usual page holds: closer lines.
int LinePitch(int linesPerPage) {
  return std::max(2, std::min(kLinePitch, (kFineRows - 2 * kTop) / std::max(linesPerPage, 1)));
}

// Where each character of the lines goes on a page set in the font:
// place(line, left, top, glyph) with the top left corner of its cell.
template <typename Place>
void LayOut(const std::vector<std::string>& lines, int linesPerPage, const TextFont& font, Place place) {
  const int pitch = LinePitch(linesPerPage);
  std::array<const TextFont::Glyph*, 256> glyphs{};  // spares the font's lock per character
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const auto [left, top] = TextCellAt(static_cast<int>(n), 0, linesPerPage, font);
    if (top + pitch > kFineRows) break;
    int column = 0;
    for (unsigned char c : lines[n]) {
      if (c == '\t') {
        column = (column / 8 + 1) * 8;
        continue;
      }
      if (column >= kFontColumns) break;
      if (c != ' ' && c != 0) {
        if (!glyphs[c]) glyphs[c] = &font.GlyphOf(text::Cp437ToUnicode(c));
        place(n, left + column * font.CellWidth(), top, *glyphs[c], c);
      }
      ++column;
    }
  }
}

Bitmap FontPage(const std::vector<std::string>& lines, int linesPerPage, const TextFont& font) {
  Bitmap page(kFaxWidth, kFineRows);
  LayOut(lines, linesPerPage, font, [&](std::size_t, int left, int top, const TextFont::Glyph& glyph, unsigned char) {
    TextFont::Draw(page, glyph, left, top);
  });
  return page;
}

// A page of text known by its glyphs' edges. Each glyph keeps inside its
// cell, so a row's changes are those of its glyphs left to right, but where
// two glyphs touch: the end of one run and the start of the next are no change.
class TextRows : public PageChanges {
 public:
  struct Placed {
    int left;  // of the glyph's bitmap on the page
    const TextFont::Glyph* glyph;
  };
  explicit TextRows(int pitch) : pitch_(pitch) {}
  int Width() const override { return kFaxWidth; }
  int Height() const override { return kFineRows; }
  int Find(int y, int* out) const override {
    const std::size_t n = y < kTop ? lines_.size() : static_cast<std::size_t>((y - kTop) / pitch_);
    if (n >= lines_.size()) return 0;
    const int row = y - kTop - static_cast<int>(n) * pitch_;
    int* at = out;
    for (const Placed& p : lines_[n]) {
      const TextFont::Glyph& g = *p.glyph;
      const int r = row - g.top;
      if (r < 0 || r >= g.rows) continue;
      for (int e = g.edgeStart[static_cast<std::size_t>(r)]; e < g.edgeStart[static_cast<std::size_t>(r) + 1]; ++e) {
        const int x = p.left + g.edges[static_cast<std::size_t>(e)];
        if (at != out && at[-1] == x)
          --at;
        else
          *at++ = x;
      }
    }
    return static_cast<int>(at - out);
  }
  // Row y from its line's shapes, unless the line above reaches down to
  // the row above (that row is then another line's).
  ShapedRow Shapes(int y) const override {
    if (y < kTop) return {{}, 0, true};
    const std::size_t n = static_cast<std::size_t>((y - kTop) / pitch_);
    const int row = y - kTop - static_cast<int>(n) * pitch_;
    if (row == 0 && n > 0 && n - 1 < lines_.size() && reachesFoot_[n - 1]) return {};
    if (n >= lines_.size()) return {{}, 0, true};
    const Band& band = bands_[n];
    if (row < band.top || row > band.bottom) return {{}, row, true};  // above or below all its glyphs
    return {band.shapes, row, true};
  }
  std::vector<std::vector<Placed>> lines_;
  // Each line's glyphs as shapes, and the rows they have (with the row
  // below them, which codes their last row's ends).
  struct Band {
    std::vector<ShapePlace> shapes;
    int top = 0, bottom = -1;
  };
  std::vector<Band> bands_;
  std::vector<bool> reachesFoot_;  // per line: a glyph has ink in its last row

 private:
  int pitch_;
};

// Glyphs of a line in cells side by side: a word, or a glyph alone.
struct GlyphRun {
  std::size_t line;
  int cellLeft;
  std::size_t from, count;  // its glyphs and bytes among the page's
};

void PlaceShape(TextRows::Band& band, int left, int top, const ShapeCode& code) {
  band.top = band.shapes.empty() ? top : std::min(band.top, top);
  band.bottom = std::max(band.bottom, top + code.Rows());
  band.shapes.emplace_back(left, top, code);
}

}  // namespace

// Each word the font has as one shape goes on the page as that, the other
// glyphs one by one.
std::unique_ptr<PageChanges> TextPageChanges(const std::vector<std::string>& lines, int linesPerPage,
                                             const TextFont& font) {
  const int pitch = LinePitch(linesPerPage), cell = font.CellWidth();
  auto rows = std::make_unique<TextRows>(pitch);
  bool inCells = true;
  std::vector<GlyphRun> runs;
  std::vector<const TextFont::Glyph*> glyphs;
  std::string bytes;
  LayOut(lines, linesPerPage, font, [&](std::size_t n, int left, int, const TextFont::Glyph& g, unsigned char c) {
    if (g.rows == 0 || g.width == 0) return;
    inCells = inCells && g.left >= 0 && g.left + g.width <= cell && g.top >= 0 && g.top + g.rows <= pitch &&
              g.edgeStart.size() == static_cast<std::size_t>(g.rows) + 1;
    rows->lines_.resize(n + 1);
    rows->reachesFoot_.resize(n + 1);
    rows->lines_[n].push_back({left + g.left, &g});
    if (g.top + g.rows == pitch) rows->reachesFoot_[n] = true;
    GlyphRun* run = runs.empty() ? nullptr : &runs.back();
    if (run && run->line == n && left == run->cellLeft + static_cast<int>(run->count) * cell)
      ++run->count;
    else
      runs.push_back({n, left, glyphs.size(), 1});
    glyphs.push_back(&g);
    bytes.push_back(static_cast<char>(c));
  });
  if (!inCells) return nullptr;
  std::vector<TextFont::WordAsked> words;
  for (const GlyphRun& run : runs)
    if (run.count > 1)
      words.push_back({std::string_view(bytes).substr(run.from, run.count), std::span(glyphs).subspan(run.from, run.count)});
  font.WordsOf(words);
  rows->bands_.resize(rows->lines_.size());
  auto word = words.begin();
  for (const GlyphRun& run : runs) {
    TextRows::Band& band = rows->bands_[run.line];
    const TextFont::Word* asWord = run.count > 1 ? (word++)->word : nullptr;
    if (asWord) {
      PlaceShape(band, run.cellLeft + asWord->left, asWord->top, asWord->code);
      continue;
    }
    for (std::size_t i = 0; i < run.count; ++i) {
      const TextFont::Glyph& g = *glyphs[run.from + i];
      PlaceShape(band, run.cellLeft + static_cast<int>(i) * cell + g.left, g.top, g.code);
    }
  }
  return rows;
}

int TextColumns() { return (kFaxWidth - kLeft) / kCellWidth; }

int TextLinePitch(int linesPerPage) { return LinePitch(linesPerPage); }

TextCell TextCellAt(int line, int column, int linesPerPage, const TextFont& font) {
  return {(kFaxWidth - kFontColumns * font.CellWidth()) / 2 + column * font.CellWidth(),
          kTop + line * LinePitch(linesPerPage)};
}

std::unique_ptr<TextFont> PageFont(const std::filesystem::path& file, int linesPerPage) {
  const std::filesystem::path chosen = file.empty() ? MonospaceFontFile() : file;
  if (chosen.empty()) return nullptr;
  return TextFont::Load(chosen, (kFaxWidth - 2 * kLeft) / kFontColumns, LinePitch(linesPerPage), kFontPoints);
}

Bitmap RenderTextPage(const std::vector<std::string>& lines, int linesPerPage, const TextFont* font) {
  if (font) return FontPage(lines, linesPerPage, *font);
  Bitmap page(kFaxWidth, kFineRows);
  const int pitch = LinePitch(linesPerPage);
  const int dotHeight = std::max(1, std::min(kDotHeight, pitch / 9));
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const int top = kTop + static_cast<int>(n) * pitch;
    if (top + 7 * dotHeight > kFineRows) break;
    int column = 0;
    for (unsigned char c : lines[n]) {
      if (c == '\t') {
        column = (column / 8 + 1) * 8;
        continue;
      }
      if (column >= TextColumns()) break;
      if (c != ' ') DrawGlyph(page, GlyphOf(c), kLeft + column * kCellWidth, top, dotHeight);
      ++column;
    }
  }
  return page;
}

Bitmap RenderTextLine(const std::string& line, int rows, const TextFont* font) {
  // A page of one line, its first line's rows lifted into the band.
  const Bitmap page = RenderTextPage({line}, kFineRows / (rows > 0 ? rows : 1), font);
  Bitmap band(kFaxWidth, rows);
  const int from = kTop - rows / 6;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < kFaxWidth; ++x)
      if (from + y < page.Height() && page.Black(x, from + y)) band.SetBlack(x, y);
  return band;
}

}  // namespace cas
