/*
 * Finds a monospaced font and draws its characters as black dots on a fax page. Load opens the
 * font file with FreeType, measures it at a trial size and scales it to the text cell; Draw then
 * renders one glyph at a time at that size. Library, face and cell measures live together in
 * State, which the font owns. Drawing reuses the face's glyph slot, so one font must not draw from
 * two threads at once.
 */
#include "platform/cas/text_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace cas {

namespace {
constexpr FT_UInt kHorizontalDpi = 204, kVerticalDpi = 196;
constexpr FT_F26Dot6 kTrialSize = 12 * 64;  // points, in 26.6
}  // namespace

struct TextFont::State {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  int cellWidth = 0;
  int ascender = 0;  // pixels from the cell's top to the baseline
  // The face goes first, because closing the library also destroys the faces still open in it.
  ~State() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

TextFont::TextFont(std::unique_ptr<State> state) : state_(std::move(state)) {}
TextFont::~TextFont() = default;

std::unique_ptr<TextFont> TextFont::Load(const std::filesystem::path& file, int cellWidth, int cellHeight) {
  auto s = std::make_unique<State>();
  if (cellWidth < 2 || cellHeight < 2 || FT_Init_FreeType(&s->library) != 0) return nullptr;
  if (FT_New_Face(s->library, file.c_str(), 0, &s->face) != 0) {
    s->face = nullptr;
    return nullptr;
  }
  FT_Face face = s->face;
  if (!FT_IS_SCALABLE(face) || FT_Set_Char_Size(face, 0, kTrialSize, kHorizontalDpi, kVerticalDpi) != 0 ||
      FT_Load_Char(face, 'M', FT_LOAD_DEFAULT) != 0 || face->glyph->advance.x <= 0)
    return nullptr;
  // The size whose advance is the cell, made smaller when its lines would
  // not fit the cell's height.
  double size = static_cast<double>(kTrialSize) * cellWidth * 64 / face->glyph->advance.x;
  // Line height in pixels at the new size. For a cell 10 wide and 16 high, a trial advance of 20
  // pixels halves the size from 768 to 384; a trial height of 38 becomes 19, which is too tall, so
  // the size shrinks again by 16/19 to about 323.
  const double height = static_cast<double>(face->size->metrics.height) / 64 * size / kTrialSize;
  if (height > cellHeight) size *= cellHeight / height;
  if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size), kHorizontalDpi, kVerticalDpi) != 0) return nullptr;
  s->cellWidth = cellWidth;
  s->ascender = static_cast<int>(face->size->metrics.ascender / 64);
  return std::unique_ptr<TextFont>(new TextFont(std::move(s)));
}

int TextFont::CellWidth() const { return state_->cellWidth; }

void TextFont::Draw(Bitmap& page, char32_t character, int left, int top) const {
  FT_Face face = state_->face;
  // A character the font lacks loads glyph 0, the font's own missing-character shape; a load that
  // fails draws nothing.
  if (FT_Load_Char(face, character, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return;
  const FT_Bitmap& b = face->glyph->bitmap;
  if (b.pixel_mode != FT_PIXEL_MODE_MONO) return;
  const int x0 = left + face->glyph->bitmap_left;
  const int y0 = top + state_->ascender - face->glyph->bitmap_top;
  for (unsigned row = 0; row < b.rows; ++row) {
    // Rows lie pitch bytes apart, which can be more than the width needs. Within a byte the
    // leftmost pixel is the highest bit.
    const unsigned char* bits = b.buffer + static_cast<long>(row) * b.pitch;
    for (unsigned col = 0; col < b.width; ++col)
      if (bits[col / 8] & (0x80 >> (col % 8))) page.SetBlack(x0 + static_cast<int>(col), y0 + static_cast<int>(row));
  }
}

std::filesystem::path MonospaceFontFile() {
  if (!FcInit()) return {};
  std::filesystem::path found;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans Mono,monospace:style=Book:spacing=mono"));
  if (!pattern) return {};
  // Both substitutions must come before FcFontMatch, which expects a completed pattern.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8* file = nullptr;
    // The string belongs to match, so it is copied into found before the pattern is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
      found = reinterpret_cast<const char*>(file);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return found;
}

}  // namespace cas
