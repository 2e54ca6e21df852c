#pragma once
// An outline font set at fax resolution with FreeType, for text pages.
#include <filesystem>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/cas/pages/fax_coding.h"
#include "platform/cas/pages/pcx.h"

namespace cas {

class TextFont {
 public:
  // The font in file sized so that a character fills a cell of cellWidth
  // fax pixels across and no more than cellHeight down, or at mostPoints
  // (when above 0) where that is smaller, in the middle of its cell;
  // nothing when the file is no font FreeType can read.
  static std::unique_ptr<TextFont> Load(const std::filesystem::path& file, int cellWidth, int cellHeight,
                                        double mostPoints = 0);
  ~TextFont();
  TextFont(const TextFont&) = delete;
  TextFont& operator=(const TextFont&) = delete;

  // A character as FreeType sets it, kept as packed rows: each character
  // is rasterised once for the font's size.
  struct Glyph {
    char32_t character = 0;
    int left = 0, top = 0;  // of the bitmap, from the cell's top left corner
    int width = 0, rows = 0, pitch = 0;
    std::vector<std::uint8_t> bits;  // rows of pitch bytes, first pixel in the top bit
    std::vector<std::uint32_t> words;  // the rows as words, first pixel in the top bit, when they fit one
    // Where the colour changes in row r, from the bitmap's left edge and
    // starting from white: edges[edgeStart[r]] up to edges[edgeStart[r + 1]].
    std::vector<std::uint16_t> edges;
    std::vector<std::uint16_t> edgeStart;
    ShapeCode code;  // its rows coded, when their changes are known
  };
  // Several glyphs in cells side by side, coded as one shape.
  struct Word {
    int left = 0, top = 0;  // of the shape, from the first cell's top left corner
    ShapeCode code;
  };

  int CellWidth() const;
  // The character's glyph, made on first use; safe from several threads.
  const Glyph& GlyphOf(char32_t character) const;
  // Whether the font has a glyph of its own for the character.
  bool Has(char32_t character) const;
  // A word: its bytes, set in these glyphs (their changes known), and the
  // word as one shape once it has been asked for often enough in the
  // font's life that coding it as one saves more than making it costs.
  struct WordAsked {
    std::string_view bytes;
    std::span<const Glyph* const> glyphs;
    const Word* word = nullptr;
  };
  // The words of a page, all at once: one look at the font's words. Safe
  // from several threads.
  void WordsOf(std::span<WordAsked> words) const;
  // Draws the character in the cell whose top left corner is (left, top).
  void Draw(Bitmap& page, char32_t character, int left, int top) const;
  static void Draw(Bitmap& page, const Glyph& glyph, int left, int top);

 private:
  struct State;
  explicit TextFont(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// The machine's monospaced font as fontconfig finds it; empty when none.
std::filesystem::path MonospaceFontFile();

}  // namespace cas
