#pragma once
// Dark text of a PDF page set straight in black and white. Each glyph is
// drawn smoothed by MuPDF once, the pixels it covers by a third or more
// kept as bits, and those bits are laid on the page's ink wherever the
// glyph comes again: ghostscript, whose pages these were before, paints the
// pixels a glyph's outline comes near, so that the hairlines of a small
// serif face hold together, where MuPDF unsmoothed paints only those whose
// centres it covers. Kept apart from the page, the smoothed edges never
// pass for the greys of a photograph. Text under a clip that is not a
// rectangle, in a group, a mask or a pattern, and glyphs MuPDF only draws
// as paths, are left to the page's own drawing. Where the page is drawn on
// otherwise is kept, a band of rows at a time, so that the rest is known to
// be paper without looking.
#include <mupdf/fitz.h>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "apps/convert/drawn_columns.h"
#include "platform/cas/pages/pcx.h"

namespace convert {

inline constexpr unsigned char kTextInk = 84;  // of 255: a third of the pixel

class TextInk {
 public:
  // band: the rows Drawn() keeps together.
  TextInk(fz_context* ctx, int width, int height, int band);
  ~TextInk();
  TextInk(const TextInk&) = delete;
  TextInk& operator=(const TextInk&) = delete;

  // The page's ink cleared, and the dark text that device (a draw device
  // of this size) is given from now on laid there instead, until Detach.
  void Attach(fz_device* device);
  void Detach();
  const cas::Bitmap& Bits() const { return ink_; }
  // Where the device drew (in grey) since Attach.
  const DrawnColumns& Drawn() const { return drawn_; }

 private:
  struct Glyph {
    int left = 0, top = 0;  // of its bits, from the pixel its origin lies in
    int width = 0, height = 0;
    std::vector<std::uint64_t> rows;  // of a glyph up to kNarrow pixels wide, the first pixel in the top bit
    std::vector<std::uint8_t> wide;   // of a wider one, (width + 7) / 8 bytes a row
  };
  struct Key {
    fz_font* font;
    int gid;
    float a, b, c, d;
    unsigned char qe, qf;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  struct Scissor {
    int x0, y0, x1, y1;
  };
  struct Hooks;  // what the device's callbacks keep
  friend struct Hooks;

  // Lays the glyph at trm; false when it has to be drawn otherwise.
  bool Lay(fz_font* font, int gid, fz_matrix trm, const Scissor& scissor);
  // The glyph's bits, made once; trm turned to where they are kept for.
  const Glyph* Find(fz_font* font, int gid, fz_matrix& trm);
  // A glyph's smoothed pixels, those covered a third or more, as bits.
  Glyph BitsOf(fz_pixmap* pixmap) const;
  void Put(const Glyph& glyph, int x, int y, const Scissor& scissor);
  void Forget();

  fz_context* ctx_;
  cas::Bitmap ink_;
  DrawnColumns drawn_;
  std::unordered_map<Key, Glyph, KeyHash> glyphs_;  // each holds its font
  std::array<std::pair<Key, const Glyph*>, 1024> recent_{};
  std::unique_ptr<Hooks> hooks_;
};

}  // namespace convert
