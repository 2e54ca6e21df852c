/*
 * Sets text as pictures of fax pages: the bytes are decoded to code points, wrapped into lines and
 * pages, and each page is drawn into a bitmap of its own and handed on before the next is begun.
 * Box and block characters are drawn by rule to fill their cells, so that they join across cells
 * and lines; the rest come from a font, or become an empty box noted once per text. Wrapping and
 * drawing count columns with the same Advance, so that a wrapped line fits when drawn.
 */
#include "apps/convert/unicode_text.h"

#include <array>
#include <cstdio>
#include <set>
#include <vector>

#include "apps/convert/fallback_fonts.h"
#include "platform/cas/pages/text_page.h"
#include "platform/text/cp437.h"

namespace convert {

namespace {

constexpr int kTabStop = 8;

// The strokes of a box-drawing character from its cell's middle: up,
// right, down, left; 1 light, 2 heavy, 3 double.
struct Arms {
  char32_t character;
  std::uint8_t up, right, down, left;
};
// U+2552, a corner with a double arm to the right and a light one down, is 0, 3, 1, 0. A line
// character not listed here is left to the fonts.
constexpr Arms kBoxes[] = {
    {0x2500, 0, 1, 0, 1}, {0x2501, 0, 2, 0, 2}, {0x2502, 1, 0, 1, 0}, {0x2503, 2, 0, 2, 0}, {0x250C, 0, 1, 1, 0},
    {0x250F, 0, 2, 2, 0}, {0x2510, 0, 0, 1, 1}, {0x2513, 0, 0, 2, 2}, {0x2514, 1, 1, 0, 0}, {0x2517, 2, 2, 0, 0},
    {0x2518, 1, 0, 0, 1}, {0x251B, 2, 0, 0, 2}, {0x251C, 1, 1, 1, 0}, {0x2523, 2, 2, 2, 0}, {0x2524, 1, 0, 1, 1},
    {0x252B, 2, 0, 2, 2}, {0x252C, 0, 1, 1, 1}, {0x2533, 0, 2, 2, 2}, {0x2534, 1, 1, 0, 1}, {0x253B, 2, 2, 0, 2},
    {0x253C, 1, 1, 1, 1}, {0x254B, 2, 2, 2, 2}, {0x2550, 0, 3, 0, 3}, {0x2551, 3, 0, 3, 0}, {0x2552, 0, 3, 1, 0},
    {0x2553, 0, 1, 3, 0}, {0x2554, 0, 3, 3, 0}, {0x2555, 0, 0, 1, 3}, {0x2556, 0, 0, 3, 1}, {0x2557, 0, 0, 3, 3},
    {0x2558, 1, 3, 0, 0}, {0x2559, 3, 1, 0, 0}, {0x255A, 3, 3, 0, 0}, {0x255B, 1, 0, 0, 3}, {0x255C, 3, 0, 0, 1},
    {0x255D, 3, 0, 0, 3}, {0x255E, 1, 3, 1, 0}, {0x255F, 3, 1, 3, 0}, {0x2560, 3, 3, 3, 0}, {0x2561, 1, 0, 1, 3},
    {0x2562, 3, 0, 3, 1}, {0x2563, 3, 0, 3, 3}, {0x2564, 0, 3, 1, 3}, {0x2565, 0, 1, 3, 1}, {0x2566, 0, 3, 3, 3},
    {0x2567, 1, 3, 0, 3}, {0x2568, 3, 1, 0, 1}, {0x2569, 3, 3, 0, 3}, {0x256A, 1, 3, 1, 3}, {0x256B, 3, 1, 3, 1},
    {0x256C, 3, 3, 3, 3}, {0x2574, 0, 0, 0, 1}, {0x2575, 1, 0, 0, 0}, {0x2576, 0, 1, 0, 0}, {0x2577, 0, 0, 1, 0},
};

const Arms* BoxOf(char32_t c) {
  for (const Arms& arms : kBoxes)
    if (arms.character == c) return &arms;
  return nullptr;
}

// Block elements fill their part of the cell; shades are dotted.
bool IsBlock(char32_t c) { return c >= 0x2580 && c <= 0x2593; }

struct Cell {
  int left, top, width, height;
};

// A stroke from the cell's middle to one edge, its weight across.
void Stroke(cas::Bitmap& page, const Cell& cell, int dx, int dy, int weight) {
  if (weight == 0) return;
  const int cx = cell.left + cell.width / 2, cy = cell.top + cell.height / 2;
  const int half = weight == 2 ? 2 : 1;
  // A light stroke is 2 pixels thick, a heavy one 4. A double one is two lines of 2, at -3 and -2
  // and at 2 and 3 from the middle, with 3 pixels free between.
  const std::array<int, 2> offsets = weight == 3 ? std::array<int, 2>{-3, 2} : std::array<int, 2>{-half, -half};
  // Into the middle as far as the widest stroke across it reaches, so that corners close.
  const int over = weight == 3 ? 3 : half;
  for (int offset : offsets) {
    const int thick = weight == 3 ? 2 : 2 * half;
    if (dx != 0) {
      // With a light stroke in a cell 20 wide from 0, the middle is 10: the right arm runs from 9
      // to 19, the left from 0 to 10, and the two overlap. Both ends belong to the rectangle.
      const int from = dx > 0 ? cx - over : cell.left, to = dx > 0 ? cell.left + cell.width - 1 : cx + over - 1;
      page.FillRect(from, cy + offset, to, cy + offset + thick - 1);
    } else {
      const int from = dy > 0 ? cy - over : cell.top, to = dy > 0 ? cell.top + cell.height - 1 : cy + over - 1;
      page.FillRect(cx + offset, from, cx + offset + thick - 1, to);
    }
  }
}

void DrawBox(cas::Bitmap& page, const Cell& cell, const Arms& arms) {
  Stroke(page, cell, 0, -1, arms.up);
  Stroke(page, cell, 1, 0, arms.right);
  Stroke(page, cell, 0, 1, arms.down);
  Stroke(page, cell, -1, 0, arms.left);
}

void DrawBlock(cas::Bitmap& page, const Cell& c, char32_t block) {
  const int right = c.left + c.width - 1, bottom = c.top + c.height - 1;
  if (block >= 0x2591) {  // light, medium, dark shade
    const int every = block == 0x2591 ? 4 : block == 0x2592 ? 2 : 1;
    // Light sets one pixel in eight, medium one in four, dark three in four. The pattern goes by
    // the page's coordinates, not the cell's, so that it runs on unbroken through neighbouring
    // cells.
    for (int y = c.top; y <= bottom; ++y)
      for (int x = c.left; x <= right; ++x)
        if ((block == 0x2593 ? (x + y) % 4 != 0 : (x + y * 2) % (every * 2) == 0)) page.SetBlack(x, y);
    return;
  }
  // The upper and right halves must be taken out here, as the sums below would give them no rows
  // or columns at all.
  if (block == 0x2580) return page.FillRect(c.left, c.top, right, c.top + c.height / 2 - 1);
  if (block == 0x258C) return page.FillRect(c.left, c.top, c.left + c.width / 2 - 1, bottom);
  if (block == 0x2590) return page.FillRect(c.left + c.width / 2, c.top, right, bottom);
  // Lower blocks, eighths to the whole cell.
  const int eighths = block == 0x2588 ? 8 : static_cast<int>(block - 0x2580);
  // In a cell 20 high U+2582 fills the lowest 20 * 2 / 8 = 5 rows. The left blocks count the other
  // way: U+2589 is seven eighths wide, U+258F one.
  if (block <= 0x2588) page.FillRect(c.left, bottom - c.height * eighths / 8 + 1, right, bottom);
  else page.FillRect(c.left, c.top, c.left + c.width * (0x2590 - static_cast<int>(block)) / 8 - 1, bottom);
}

// A character no font has: a box the size of a letter.
void DrawMissing(cas::Bitmap& page, const Cell& c) {
  // Two columns stay free on either side, so that boxes in a row do not touch.
  const int left = c.left + 2, right = c.left + c.width - 3;
  const int top = c.top + c.height / 5, bottom = c.top + c.height * 4 / 5;
  page.FillRect(left, top, right, top + 1);
  page.FillRect(left, bottom - 1, right, bottom);
  page.FillRect(left, top, left + 1, bottom);
  page.FillRect(right - 1, top, right, bottom);
}

std::u32string Decoded(std::string_view utf8) {
  std::u32string out;
  for (std::size_t at = 0; at < utf8.size();) {
    // DecodeUtf8 moves at; the loop has no step of its own and relies on it to move on past bad
    // bytes too.
    const std::optional<char32_t> c = text::DecodeUtf8(utf8, at);
    out.push_back(c ? *c : U'\uFFFD');
  }
  return out;
}

// A tab in column 3 goes to 8, one in column 8 to 16. ColumnsOf can be 0, and such a character
// stays with its line however full that is.
int Advance(int column, char32_t c) { return c == U'\t' ? (column / kTabStop + 1) * kTabStop : column + ColumnsOf(c); }

// The lines of a page: each a line of text of at most kFontColumns columns.
using PageLines = std::vector<std::u32string>;

// The text's lines wrapped after the last blank that fits, in pages of so
// many lines; a form feed starts a page, as the driver's pages do.
std::vector<PageLines> Paged(const std::u32string& text, int linesPerPage) {
  std::vector<PageLines> pages(1);
  const auto put = [&](std::u32string line) {
    // A new page is begun only when a line comes for it, so a full last page leaves no empty one
    // behind.
    if (static_cast<int>(pages.back().size()) == linesPerPage) pages.emplace_back();
    pages.back().push_back(std::move(line));
  };
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != U'\n' && text[i] != U'\f') continue;
    std::u32string_view line(text.data() + start, i - start);
    if (!line.empty() && line.back() == U'\r') line.remove_suffix(1);
    // The end of a text that closes with a newline is not a line more; blank lines elsewhere are
    // kept.
    const bool lastEmpty = i == text.size() && line.empty();
    while (!lastEmpty) {
      int column = 0;
      std::size_t fits = 0, lastBlank = std::u32string_view::npos;
      while (fits < line.size() && Advance(column, line[fits]) <= cas::kFontColumns) {
        if (line[fits] == U' ' || line[fits] == U'\t') lastBlank = fits;
        column = Advance(column, line[fits++]);
      }
      if (fits == line.size()) {
        put(std::u32string(line));
        break;
      }
      // At least one character is taken, or a character wider than the whole line would keep the
      // loop going forever.
      const std::size_t cut = lastBlank != std::u32string_view::npos && lastBlank > 0 ? lastBlank : std::max<std::size_t>(fits, 1);
      put(std::u32string(line.substr(0, cut)));
      line.remove_prefix(cut);
      if (!line.empty() && (line[0] == U' ' || line[0] == U'\t')) line.remove_prefix(1);
    }
    // A form feed that ends the text starts no page: a, form feed, b, form feed gives two pages.
    if (i < text.size() && text[i] == U'\f' && i + 1 < text.size()) pages.emplace_back();
    start = i + 1;
  }
  return pages;
}

std::string Named(char32_t c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  std::string said = std::string(code) + " (";
  text::AppendUtf8(said, c);
  return said + ") is in no installed font; it is drawn as a box";
}

class PageSetter {
 public:
  PageSetter(FallbackFonts& fonts, const ConvertOptions& options) : fonts_(fonts), options_(options) {}

  cas::Bitmap Set(const PageLines& lines) {
    cas::Bitmap page(cas::kFaxWidth, cas::kFineRows);
    // Primary must not be null here; SetUnicodeText returns before making a PageSetter when it is.
    const cas::TextFont& primary = *fonts_.Primary();
    const int pitch = cas::TextLinePitch(options_.linesPerPage);
    for (std::size_t n = 0; n < lines.size(); ++n) {
      int column = 0;
      for (char32_t c : lines[n]) {
        const int next = Advance(column, c);
        if (next > cas::kFontColumns) break;
        const cas::TextCell at = cas::TextCellAt(static_cast<int>(n), column, options_.linesPerPage, primary);
        if (at.top + pitch > cas::kFineRows) break;
        // The cell is a full line pitch high and as wide as the columns the character takes, so
        // that box strokes meet those of the next line.
        Put(page, c, {at.left, at.top, (next - column) * primary.CellWidth(), pitch});
        column = next;
      }
    }
    return page;
  }

 private:
  void Put(cas::Bitmap& page, char32_t c, const Cell& cell) {
    // Left out before the fonts are asked, so that controls and characters without width are not
    // reported missing.
    if (c == U' ' || c == U'\t' || c < 0x20 || ColumnsOf(c) == 0) return;
    if (const Arms* arms = BoxOf(c)) return DrawBox(page, cell, *arms);
    if (IsBlock(c)) return DrawBlock(page, cell, c);
    if (const cas::TextFont* font = fonts_.FontFor(c, ColumnsOf(c))) return font->Draw(page, c, cell.left, cell.top);
    DrawMissing(page, cell);
    if (missing_.insert(c).second && options_.note) options_.note(Named(c));
  }

  FallbackFonts& fonts_;
  const ConvertOptions& options_;
  std::set<char32_t> missing_;
};

}  // namespace

// Box and block characters count even where code page 437 has them. The first character that
// decides ends the scan, so bad bytes after one that needs its own setting no longer matter.
bool NeedsOwnSetting(std::string_view utf8) {
  for (std::size_t at = 0; at < utf8.size();) {
    const std::optional<char32_t> c = text::DecodeUtf8(utf8, at);
    if (!c) return false;  // not UTF-8: code page 437 already
    if (*c >= 0x80 && (!text::UnicodeToCp437(*c) || BoxOf(*c) || IsBlock(*c))) return true;
  }
  return false;
}

std::string SetUnicodeText(std::string_view utf8, const ConvertOptions& options, const PageTaker& take) {
  if (utf8.starts_with("\xEF\xBB\xBF")) utf8.remove_prefix(3);  // a byte-order mark
  std::u32string text = Decoded(utf8);
  // Cut before paging, so that nothing after it counts towards the page limit.
  if (const std::size_t end = text.find(U'\x1A'); end != std::u32string::npos) text.resize(end);  // DOS end of file
  const std::vector<PageLines> pages = Paged(text, options.linesPerPage);
  if (static_cast<int>(pages.size()) > options.limits.mostPages)
    return TooManyPages(options.limits, static_cast<int>(pages.size()));
  FallbackFonts fonts(options.fontFile, options.linesPerPage);
  if (!fonts.Primary()) return "is a text beyond code page 437, and no font is installed to set it in";
  PageSetter setter(fonts, options);
  for (const PageLines& lines : pages)
    if (!take(PicturePage{setter.Set(lines), 196})) return "was not taken whole";
  return "";
}

}  // namespace convert
