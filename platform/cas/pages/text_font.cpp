#include "platform/cas/pages/text_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace cas {

namespace {
constexpr FT_UInt kHorizontalDpi = 204, kVerticalDpi = 196;
constexpr FT_F26Dot6 kTrialSize = 12 * 64;  // points, in 26.6
}  // namespace

struct TextFont::State {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  int cellWidth = 0;
  int inset = 0;     // pixels from the cell's left to the character's
  int ascender = 0;  // pixels from the cell's top to the baseline
  std::mutex mutex;  // FreeType's face serves one thread at a time
  std::unordered_map<char32_t, Glyph> glyphs;  // never erased: references stay valid
  std::array<std::atomic<const Glyph*>, 256> recent{};  // the glyph last looked up, by character modulo 256
  struct SeenWord {
    int seen = 0;
    bool making = false;  // by a thread that has let go of the lock to make it
    std::optional<Word> word;
  };
  std::unordered_map<std::string, SeenWord> words;  // the same
  ~State() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

TextFont::TextFont(std::unique_ptr<State> state) : state_(std::move(state)) {}
TextFont::~TextFont() = default;

std::unique_ptr<TextFont> TextFont::Load(const std::filesystem::path& file, int cellWidth, int cellHeight,
                                         double mostPoints) {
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
  const double height = static_cast<double>(face->size->metrics.height) / 64 * size / kTrialSize;
  if (height > cellHeight) size *= cellHeight / height;
  if (mostPoints > 0) size = std::min(size, mostPoints * 64);
  if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size), kHorizontalDpi, kVerticalDpi) != 0 ||
      FT_Load_Char(face, 'M', FT_LOAD_DEFAULT) != 0)
    return nullptr;
  s->cellWidth = cellWidth;
  s->inset = std::max(0, static_cast<int>((cellWidth * 64 - face->glyph->advance.x) / 128));
  s->ascender = static_cast<int>(face->size->metrics.ascender / 64);
  return std::unique_ptr<TextFont>(new TextFont(std::move(s)));
}

int TextFont::CellWidth() const { return state_->cellWidth; }

namespace {

void SetEdges(TextFont::Glyph& g) {
  if (g.width > 255) return;  // no row changes known: the glyph is drawn
  g.edgeStart.push_back(0);
  for (int row = 0; row < g.rows; ++row) {
    const std::uint8_t* bits = g.bits.data() + static_cast<std::size_t>(row) * g.pitch;
    bool black = false;
    for (int x = 0; x <= g.width; ++x) {
      const bool pixel = x < g.width && (bits[x / 8] >> (7 - x % 8) & 1);
      if (pixel != black) g.edges.push_back(static_cast<std::uint16_t>(x));
      black = pixel;
    }
    g.edgeStart.push_back(static_cast<std::uint16_t>(g.edges.size()));
  }
}

// The glyph of g.character as FreeType sets it, with its rows' changes
// and codes; left empty when FreeType cannot set it.
void Rasterise(FT_Face face, int inset, int ascender, TextFont::Glyph& g) {
  if (FT_Load_Char(face, g.character, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return;
  const FT_Bitmap& b = face->glyph->bitmap;
  if (b.pixel_mode != FT_PIXEL_MODE_MONO || b.pitch <= 0) return;
  g.left = inset + face->glyph->bitmap_left;
  g.top = ascender - face->glyph->bitmap_top;
  g.width = static_cast<int>(b.width);
  g.rows = static_cast<int>(b.rows);
  g.pitch = b.pitch;
  g.bits.assign(b.buffer, b.buffer + static_cast<std::size_t>(b.pitch) * b.rows);
  SetEdges(g);
  if (!g.edgeStart.empty()) g.code = ShapeCode(g.edges, g.edgeStart);
  if (g.width <= 32)
    for (int row = 0; row < g.rows; ++row) {
      std::uint32_t word = 0;
      for (int i = 0; i < std::min(g.pitch, 4); ++i)
        word |= std::uint32_t{g.bits[static_cast<std::size_t>(row * g.pitch + i)]} << (24 - 8 * i);
      g.words.push_back(g.width == 32 ? word : word & ~(~std::uint32_t{0} >> g.width));
    }
}

}  // namespace

const TextFont::Glyph& TextFont::GlyphOf(char32_t character) const {
  State& s = *state_;
  // A glyph met before is found without the lock, which the pages' threads
  // would otherwise queue for at every character they meet.
  std::atomic<const Glyph*>& recent = s.recent[character % s.recent.size()];
  if (const Glyph* known = recent.load(std::memory_order_acquire); known && known->character == character) return *known;
  const std::lock_guard<std::mutex> lock(s.mutex);
  auto [it, made] = s.glyphs.try_emplace(character);
  Glyph& g = it->second;
  if (made) {
    g.character = character;
    Rasterise(s.face, s.inset, s.ascender, g);
  }
  recent.store(&g, std::memory_order_release);
  return g;
}

bool TextFont::Has(char32_t character) const {
  const std::lock_guard<std::mutex> lock(state_->mutex);
  return FT_Get_Char_Index(state_->face, character) != 0;
}

namespace {

// A word made of the glyphs met so often, and no more words than this:
// a word met once or twice costs more to make than it saves.
constexpr int kWordSeen = 3;
constexpr std::size_t kMostWords = 1024;

// The glyphs' rows in cells side by side as the rows of one shape, from
// the first glyph's left edge and the highest glyph's top: their changes
// left to right, but where two glyphs touch. Nothing for a word of more
// changes than a shape's rows can count.
std::optional<TextFont::Word> MakeWord(std::span<const TextFont::Glyph* const> glyphs, int cellWidth) {
  TextFont::Word word;
  word.left = glyphs.front()->left;
  word.top = glyphs.front()->top;
  int bottom = 0;
  for (const TextFont::Glyph* g : glyphs) {
    word.top = std::min(word.top, g->top);
    bottom = std::max(bottom, g->top + g->rows);
  }
  std::vector<std::uint16_t> edges, edgeStart{0};
  for (int y = word.top; y < bottom; ++y) {
    const std::size_t rowStart = edges.size();
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      const TextFont::Glyph& g = *glyphs[i];
      const int r = y - g.top;
      if (r < 0 || r >= g.rows) continue;
      const int shift = static_cast<int>(i) * cellWidth + g.left - word.left;
      for (int e = g.edgeStart[static_cast<std::size_t>(r)]; e < g.edgeStart[static_cast<std::size_t>(r) + 1]; ++e) {
        const auto x = static_cast<std::uint16_t>(shift + g.edges[static_cast<std::size_t>(e)]);
        if (edges.size() > rowStart && edges.back() == x)
          edges.pop_back();
        else
          edges.push_back(x);
      }
    }
    if (edges.size() > std::numeric_limits<std::uint16_t>::max()) return std::nullopt;
    edgeStart.push_back(static_cast<std::uint16_t>(edges.size()));
  }
  word.code = ShapeCode(edges, edgeStart);
  return word;
}

}  // namespace

void TextFont::WordsOf(std::span<WordAsked> words) const {
  State& s = *state_;
  // Words are made outside the lock, so that other pages go on meanwhile
  // (setting such a word glyph by glyph).
  std::vector<std::pair<WordAsked*, State::SeenWord*>> toMake;
  {
    const std::lock_guard<std::mutex> lock(s.mutex);
    for (WordAsked& asked : words) {
      auto it = s.words.find(std::string(asked.bytes));
      if (it == s.words.end()) {
        if (s.words.size() < kMostWords) s.words.emplace(asked.bytes, State::SeenWord{1, false, std::nullopt});
        continue;
      }
      State::SeenWord& seen = it->second;
      if (seen.word) {
        asked.word = &*seen.word;
      } else if (++seen.seen >= kWordSeen && !seen.making) {
        seen.making = true;
        toMake.emplace_back(&asked, &seen);
      }
    }
  }
  if (toMake.empty()) return;
  std::vector<std::optional<Word>> made;
  for (const auto& [asked, seen] : toMake) made.push_back(MakeWord(asked->glyphs, s.cellWidth));
  const std::lock_guard<std::mutex> lock(s.mutex);
  for (std::size_t i = 0; i < toMake.size(); ++i) {
    if (!made[i]) continue;  // left glyph by glyph, and not made again
    toMake[i].second->word = std::move(made[i]);
    toMake[i].first->word = &*toMake[i].second->word;
  }
}

void TextFont::Draw(Bitmap& page, const Glyph& glyph, int left, int top) {
  if (!glyph.words.empty()) {
    for (int row = 0; row < glyph.rows; ++row)
      page.OrWord(left + glyph.left, top + glyph.top + row, glyph.words[static_cast<std::size_t>(row)]);
    return;
  }
  for (int row = 0; row < glyph.rows; ++row)
    page.OrBits(left + glyph.left, top + glyph.top + row, glyph.bits.data() + static_cast<std::size_t>(row) * glyph.pitch,
                glyph.width);
}

void TextFont::Draw(Bitmap& page, char32_t character, int left, int top) const {
  Draw(page, GlyphOf(character), left, top);
}

std::filesystem::path MonospaceFontFile() {
  // The font asked for first, where Debian's fonts-dejavu-core puts it:
  // found without fontconfig, whose start-up costs more than setting pages.
  const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  std::error_code ec;
  if (std::filesystem::is_regular_file(dejavu, ec)) return dejavu;
  if (!FcInit()) return {};
  // Fontconfig keeps its configuration for the process; it goes at exit, after
  // the driver's threads have ended, so that leak checkers see nothing left.
  static const bool released = std::atexit(FcFini) == 0;
  (void)released;
  std::filesystem::path found;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans Mono,monospace:style=Book:spacing=mono"));
  if (!pattern) return {};
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
      found = reinterpret_cast<const char*>(file);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return found;
}

}  // namespace cas
