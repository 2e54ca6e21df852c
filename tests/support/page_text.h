#pragma once
// A page of text read back from its pixels: each cell of each line is
// matched against the glyphs of the font the driver sets text pages in,
// so a test reads what a fax page says, not what was meant to be on it.
#include <map>
#include <string>
#include <vector>

#include "platform/cas/pages/pcx.h"
#include "platform/cas/pages/text_font.h"
#include "platform/cas/pages/text_page.h"
#include "platform/text/cp437.h"

namespace support {

class PageReader {
 public:
  PageReader(const cas::TextFont& font, int linesPerPage) : font_(font), linesPerPage_(linesPerPage) {
    const cas::TextCell origin = cas::TextCellAt(0, 0, linesPerPage, font);
    pitch_ = cas::TextCellAt(1, 0, linesPerPage, font).top - origin.top;
    for (int c = 0x21; c < 0xFF; ++c) {
      if (c == 0x7F) continue;
      cas::Bitmap scratch(font.CellWidth() * 3, pitch_ * 3);
      cas::TextFont::Draw(scratch, font.GlyphOf(text::Cp437ToUnicode(static_cast<std::uint8_t>(c))),
                          font.CellWidth(), pitch_);
      glyphs_.emplace(Cell(scratch, font.CellWidth(), pitch_), static_cast<char>(c));
    }
  }

  // The page's lines in code page 437, blanks at their ends cut; '\x01'
  // where a cell shows no glyph of the font. rowOffset moves every line
  // down (a page that came with a header band above it).
  std::vector<std::string> Read(const cas::Bitmap& page, int rowOffset = 0) const {
    std::vector<std::string> lines;
    for (int n = 0;; ++n) {
      const cas::TextCell start = cas::TextCellAt(n, 0, linesPerPage_, font_);
      if (start.top + rowOffset + pitch_ > page.Height()) break;
      std::string line;
      for (int column = 0; column < cas::kFontColumns; ++column) {
        const cas::TextCell cell = cas::TextCellAt(n, column, linesPerPage_, font_);
        const std::string bits = Cell(page, cell.left, cell.top + rowOffset);
        if (bits.find('1') == std::string::npos) {
          line += ' ';
          continue;
        }
        const auto found = glyphs_.find(bits);
        line += found == glyphs_.end() ? '\x01' : found->second;
      }
      line.erase(line.find_last_not_of(' ') + 1);
      lines.push_back(line);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }

 private:
  std::string Cell(const cas::Bitmap& page, int left, int top) const {
    std::string bits;
    for (int y = top; y < top + pitch_; ++y)
      for (int x = left; x < left + font_.CellWidth(); ++x)
        bits += x < page.Width() && y < page.Height() && page.Black(x, y) ? '1' : '0';
    return bits;
  }

  const cas::TextFont& font_;
  int linesPerPage_;
  int pitch_ = 0;
  std::map<std::string, char> glyphs_;  // a cell's pixels -> its character; the first of look-alikes
};

}  // namespace support
