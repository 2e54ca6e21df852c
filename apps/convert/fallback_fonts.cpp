/*
 * Finds a font that can draw a given character, sized to a page's grid of cells. ColumnsOf tells
 * how many cells a character takes; FontFor takes such a count and tries the primary font, then
 * the file FileWith gets from fontconfig. Files found and fonts loaded are kept in maps that
 * change without a lock, so calls to FontFor on one object must not overlap.
 */
#include "apps/convert/fallback_fonts.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>

#include "platform/cas/pages/text_page.h"

namespace convert {

namespace {

constexpr double kFontPoints = 10;  // as the driver sets its text

// Both ends belong to the range: 0x115F is wide, 0x1160 is not.
struct Range {
  char32_t first, last;
};

// Wide in East Asian scripts (the blocks of UAX #11's W and F classes).
constexpr Range kWide[] = {{0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF},
                           {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
                           {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F},
                           {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD}};
constexpr Range kCombining[] = {{0x0300, 0x036F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x20D0, 0x20FF},
                                {0xFE20, 0xFE2F}, {0x200B, 0x200F}};

bool In(char32_t c, std::span<const Range> ranges) {
  for (const Range& r : ranges)
    if (c >= r.first && c <= r.last) return true;
  return false;
}

}  // namespace

int ColumnsOf(char32_t character) {
  if (In(character, kCombining)) return 0;
  return In(character, kWide) ? 2 : 1;
}

FallbackFonts::FallbackFonts(const std::filesystem::path& fontFile, int linesPerPage)
    : linesPerPage_(linesPerPage), primary_(cas::PageFont(fontFile, linesPerPage)) {}

FallbackFonts::~FallbackFonts() = default;

const cas::TextFont* FallbackFonts::FontFor(char32_t character, int columns) {
  if (primary_ && columns == 1 && primary_->Has(character)) return primary_.get();
  const std::filesystem::path file = FileWith(character);
  if (file.empty()) return nullptr;
  // The column count is part of the key because a font is loaded for one cell width: with cells 12
  // wide, two columns load the same file at 24.
  auto& font = loaded_[{file.string(), columns}];
  // Without a primary font there is no cell width to scale from, so nothing is loaded and the
  // answer is nullptr.
  if (!font && primary_)
    font = cas::TextFont::Load(file, columns * primary_->CellWidth(), cas::TextLinePitch(linesPerPage_), kFontPoints);
  return font && font->Has(character) ? font.get() : nullptr;
}

// The first font fontconfig offers for the character, monospaced ones first.
std::filesystem::path FallbackFonts::FileWith(char32_t character) {
  if (const auto known = fileOf_.find(character); known != fileOf_.end()) return known->second;
  // The entry is made before the search, so an empty answer is remembered too and the character is
  // not looked up again.
  std::filesystem::path& found = fileOf_[character];
  if (!fontconfigStarted_) {
    if (!FcInit()) return {};
    // Fontconfig keeps its configuration for the process; it goes at exit.
    static const bool released = std::atexit(FcFini) == 0;
    (void)released;
    fontconfigStarted_ = true;
  }
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("monospace"));
  if (!pattern) return {};
  FcCharSet* wanted = FcCharSetCreate();
  FcCharSetAddChar(wanted, character);
  FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result)) {
    for (int i = 0; i < fonts->nfont && found.empty(); ++i) {
      FcCharSet* has = nullptr;
      FcChar8* file = nullptr;
      // The sort ranks fonts by closeness to the pattern, so one lacking the character may come
      // first. The file name belongs to the font set and is copied before that is destroyed.
      if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetHasChar(has, character) &&
          FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file)
        found = reinterpret_cast<const char*>(file);
    }
    FcFontSetDestroy(fonts);
  }
  FcCharSetDestroy(wanted);
  FcPatternDestroy(pattern);
  return found;
}

}  // namespace convert
