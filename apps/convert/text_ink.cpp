/*
 * Takes dark, opaque text out of a MuPDF device's drawing and lays it as black bits in a bitmap of
 * its own, while the device draws the rest in grey. Attach swaps the device's callbacks for those
 * in Hooks, and Detach puts them back; in between, FillText sends each glyph through Lay, which
 * finds or renders its bits and ORs them into ink_. The other drawing callbacks mark the area they
 * touch in drawn_ and then call the device's own. The clip callbacks keep a stack of rectangles
 * beside the device's, because text can be laid only where the clip in force is known exactly.
 * Glyph bits stay cached from one Attach to the next.
 */
#include "apps/convert/text_ink.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

namespace convert {

namespace {

constexpr float kDarkText = 0.5f;    // lighter text is drawn on the page as it is
constexpr float kLargestGlyph = 256;  // pixels: MuPDF draws larger glyphs as paths
// Put shifts a row right by up to 7 bits to reach its place in a byte, and 57 + 7 = 64.
constexpr int kNarrow = 57;          // a glyph's row shifted into place still fits a word
// On reaching this many, Find empties the whole cache and starts again.
constexpr std::size_t kMostGlyphs = 8192;

// Brightness from 0 (black) to 1 (white). Pure red gives 0.3 and counts as dark, pure green gives
// 0.59 and does not. A missing colour or another kind of colour space gives 0, so such text is
// treated as black.
float GreyOf(fz_context* ctx, fz_colorspace* colorspace, const float* color) {
  if (!colorspace || !color) return 0;
  if (fz_colorspace_is_gray(ctx, colorspace)) return color[0];
  if (fz_colorspace_is_rgb(ctx, colorspace)) return 0.3f * color[0] + 0.59f * color[1] + 0.11f * color[2];
  if (fz_colorspace_is_cmyk(ctx, colorspace))
    return 1 - std::min(1.0f, 0.3f * color[0] + 0.59f * color[1] + 0.11f * color[2] + color[3]);
  return 0;
}

// The functions that call MuPDF keep only plain data in their frames: its
// errors jump back past them.
fz_pixmap* RenderGlyph(fz_context* ctx, fz_font* font, int gid, fz_matrix trm, bool& failed) {
  fz_pixmap* pixmap = nullptr;
  // Without fz_var the value assigned inside fz_try could be lost when an error jumps to fz_catch.
  fz_var(pixmap);
  // No clip is passed: the bits are cached and used again under other clips, so they must hold the
  // whole glyph.
  fz_try(ctx) { pixmap = fz_render_glyph_pixmap(ctx, font, gid, &trm, &fz_infinite_irect, fz_text_aa_level(ctx)); }
  fz_catch(ctx) { failed = true; }
  return pixmap;
}

// The glyph added to the text that the page draws itself; false when it cannot be.
bool SetAside(fz_context* ctx, fz_text*& rest, const fz_text_span& span, const fz_text_item& item, fz_matrix tm) {
  bool added = false;
  fz_var(added);
  fz_try(ctx) {
    // Made at the first glyph that needs it, so rest stays null when none does. FillText owns it
    // and drops it.
    if (!rest) rest = fz_new_text(ctx);
    fz_show_glyph(ctx, rest, span.font, tm, item.gid, item.ucs, span.wmode, span.bidi_level,
                  static_cast<fz_bidi_direction>(span.markup_dir), static_cast<fz_text_language>(span.language));
    added = true;
  }
  // The error ends here and comes back as false, on which FillText has the device draw the whole
  // text.
  fz_catch(ctx) {}
  return added;
}

// An axis-aligned rectangle, as a clip path draws it: its corners, in order.
struct RectWalk {
  // Room for a fifth point, since some paths draw a line back to the first corner before closing.
  // A sixth point means it is no rectangle.
  fz_point corners[5];
  int count = 0;
  bool rect = true;
  void Add(float x, float y) {
    if (count == 5) rect = false;
    else corners[count++] = {x, y};
  }
  static void MoveTo(fz_context*, void* walk, float x, float y) {
    auto& w = *static_cast<RectWalk*>(walk);
    // A move after points were added starts a second figure, and two figures are not one
    // rectangle.
    if (w.count) w.rect = false;
    w.Add(x, y);
  }
  static void LineTo(fz_context*, void* walk, float x, float y) { static_cast<RectWalk*>(walk)->Add(x, y); }
  static void CurveTo(fz_context*, void* walk, float, float, float, float, float, float) {
    static_cast<RectWalk*>(walk)->rect = false;
  }
  // Closing adds no corner: four corners count as a rectangle with or without it.
  static void ClosePath(fz_context*, void*) {}
  static void RectTo(fz_context*, void* walk, float x0, float y0, float x1, float y1) {
    auto& w = *static_cast<RectWalk*>(walk);
    if (w.count) w.rect = false;
    w.Add(x0, y0);
    w.Add(x1, y0);
    w.Add(x1, y1);
    w.Add(x0, y1);
  }
};

}  // namespace

// The state behind the callbacks of the attached device. They are static functions with MuPDF's
// signatures, so they reach it through hooked.
struct TextInk::Hooks {
  explicit Hooks(TextInk& i) : ink(i) {}

  TextInk& ink;
  fz_device* device = nullptr;
  // Clips in force: where text may show, and whether it is known.
  struct Clip {
    Scissor scissor;
    bool known;
  };
  std::vector<Clip> clips;
  // How many clips in force are not known rectangles. FillText lays ink only while this is 0.
  int unknown = 0;
  Scissor page{};

  // The device's own callbacks, called for everything it still draws.
  decltype(fz_device::fill_path) fillPath = nullptr;
  decltype(fz_device::stroke_path) strokePath = nullptr;
  decltype(fz_device::fill_text) fillText = nullptr;
  decltype(fz_device::stroke_text) strokeText = nullptr;
  decltype(fz_device::fill_shade) fillShade = nullptr;
  decltype(fz_device::fill_image) fillImage = nullptr;
  decltype(fz_device::fill_image_mask) fillImageMask = nullptr;
  decltype(fz_device::clip_path) clipPath = nullptr;
  decltype(fz_device::clip_stroke_path) clipStrokePath = nullptr;
  decltype(fz_device::clip_text) clipText = nullptr;
  decltype(fz_device::clip_stroke_text) clipStrokeText = nullptr;
  decltype(fz_device::clip_image_mask) clipImageMask = nullptr;
  decltype(fz_device::pop_clip) popClip = nullptr;
  decltype(fz_device::begin_mask) beginMask = nullptr;
  decltype(fz_device::begin_group) beginGroup = nullptr;
  decltype(fz_device::end_group) endGroup = nullptr;
  decltype(fz_device::begin_tile) beginTile = nullptr;
  decltype(fz_device::end_tile) endTile = nullptr;

  // One for each thread: a second TextInk attached on the same thread would take over the
  // callbacks of the first.
  static thread_local Hooks* hooked;

  const Scissor& Now() const { return clips.empty() ? page : clips.back().scissor; }
  // Adds a clip to the stack, null standing for a shape that is not a known rectangle. A known one
  // is cut to the clip around it: columns 50 to 200 inside 0 to 100 leave 50 to 100. The result
  // may be empty, and Put then draws nothing.
  void Push(const Scissor* rect) {
    try {
      if (!rect) {
        // The outer rectangle is carried along only to fill the entry, as no text is laid while
        // unknown is above 0.
        clips.push_back({Now(), false});
        ++unknown;
        return;
      }
      const Scissor& now = Now();
      clips.push_back({{std::max(now.x0, rect->x0), std::max(now.y0, rect->y0), std::min(now.x1, rect->x1),
                        std::min(now.y1, rect->y1)},
                       true});
    } catch (const std::bad_alloc&) {
      ++unknown;  // never popped: the rest of the page is drawn as MuPDF draws it
    }
  }
  void Pop() {
    if (clips.empty()) return;
    // Each unknown entry was counted once when pushed, so the count falls back to 0 as the last of
    // them goes.
    if (!clips.back().known) --unknown;
    clips.pop_back();
  }
  // Where a clip path lets pixels through, when it is a rectangle on the page.
  static bool RectOf(fz_context* ctx, const fz_path* path, fz_matrix ctm, Scissor& rect) {
    // The three null entries are MuPDF's optional curve callbacks. It turns those curves into
    // CurveTo calls, which rule the path out.
    static const fz_path_walker walker = {RectWalk::MoveTo, RectWalk::LineTo, RectWalk::CurveTo, RectWalk::ClosePath,
                                          nullptr, nullptr, nullptr, RectWalk::RectTo};
    RectWalk walk;
    fz_walk_path(ctx, path, &walker, &walk);
    // A fifth point equal to the first only closes the figure.
    if (walk.count == 5 && walk.corners[4].x == walk.corners[0].x && walk.corners[4].y == walk.corners[0].y)
      walk.count = 4;
    if (!walk.rect || walk.count != 4) return false;
    fz_point p[4];
    for (int i = 0; i < 4; ++i) p[i] = fz_transform_point(walk.corners[i], ctm);
    for (int i = 0; i < 4; ++i) {
      const fz_point a = p[i], b = p[(i + 1) % 4];
      // Each side must run along an axis to within 0.01 pixel after the transform: a quarter turn
      // passes, a slant does not.
      if (std::abs(a.x - b.x) > 0.01f && std::abs(a.y - b.y) > 0.01f) return false;
    }
    // The transform may mirror or turn the corners, so the edges are found by value, not by order.
    // Edges at 10.4 and 20.6 give ceil(9.9) = 10 and ceil(20.1) = 21, which is pixels 10 to 20,
    // the end being exclusive.
    const auto [left, right] = std::minmax({p[0].x, p[1].x, p[2].x, p[3].x});
    const auto [top, bottom] = std::minmax({p[0].y, p[1].y, p[2].y, p[3].y});
    // Keeps the casts to int within range. Written as a negated "less than" so that NaN is refused
    // as well.
    if (!(std::abs(left) < 1e6f && std::abs(right) < 1e6f && std::abs(top) < 1e6f && std::abs(bottom) < 1e6f))
      return false;
    // The pixels whose centres it covers, as a path is filled unsmoothed.
    rect = {static_cast<int>(std::ceil(left - 0.5f)), static_cast<int>(std::ceil(top - 0.5f)),
            static_cast<int>(std::ceil(right - 0.5f)), static_cast<int>(std::ceil(bottom - 0.5f))};
    return true;
  }

  static void FillText(fz_context* ctx, fz_device* device, const fz_text* text, fz_matrix ctm,
                       fz_colorspace* colorspace, const float* color, float alpha, fz_color_params params) {
    Hooks& h = *hooked;
    // Text that is see-through, light, under an unknown clip or meant for another device goes to
    // the device whole, and its area is marked as grey.
    if (device != h.device || h.unknown > 0 || alpha < 1 || GreyOf(ctx, colorspace, color) > kDarkText) {
      h.Drew(fz_bound_text(ctx, text, nullptr, ctm));
      return h.fillText(ctx, device, text, ctm, colorspace, color, alpha, params);
    }
    fz_text* rest = nullptr;
    bool whole = false;  // the glyphs left over could not be set apart: the page draws all of it
    for (const fz_text_span* span = text->head; span; span = span->next) {
      // A font without a FreeType face, such as a Type 3 font, has no outlines to render here, so
      // its glyphs are left to the device.
      const bool outlined = fz_font_ft_face(ctx, span->font) != nullptr;
      // The span's matrix serves all its glyphs; the loop changes just the position.
      fz_matrix tm = span->trm;
      for (int i = 0; i < span->len; ++i) {
        const fz_text_item& item = span->items[i];
        // An item without a glyph carries only a character and has nothing to draw.
        if (item.gid < 0) continue;
        tm.e = item.x;
        tm.f = item.y;
        if (outlined && h.ink.Lay(span->font, item.gid, fz_concat(tm, ctm), h.Now())) continue;
        // After one failure no more glyphs are set aside, because the whole text will be drawn
        // anyway.
        whole = whole || !SetAside(ctx, rest, *span, item, tm);
      }
    }
    // Each glyph was laid as ink, so the device gets no call and no area is marked.
    if (!rest && !whole) return;
    // An error from the device jumps out of this function, so rest is dropped in fz_always and the
    // error is then passed on to MuPDF.
    fz_try(ctx) {
      h.Drew(fz_bound_text(ctx, whole ? text : rest, nullptr, ctm));
      h.fillText(ctx, device, whole ? text : rest, ctm, colorspace, color, alpha, params);
    }
    fz_always(ctx) { fz_drop_text(ctx, rest); }
    fz_catch(ctx) { fz_rethrow(ctx); }
  }

  // Everything drawn in grey is marked before it is drawn: a drawing cut
  // short by an error may have left pixels.
  void Drew(fz_rect area) {
    // Rounded outwards, so pixels touched in part are marked too.
    const fz_irect pixels = fz_irect_from_rect(area);
    ink.drawn_.Mark(pixels.x0, pixels.y0, pixels.x1, pixels.y1);
  }

  static void FillPath(fz_context* ctx, fz_device* device, const fz_path* path, int evenOdd, fz_matrix ctm,
                       fz_colorspace* colorspace, const float* color, float alpha, fz_color_params params) {
    hooked->Drew(fz_bound_path(ctx, path, nullptr, ctm));
    hooked->fillPath(ctx, device, path, evenOdd, ctm, colorspace, color, alpha, params);
  }
  static void StrokePath(fz_context* ctx, fz_device* device, const fz_path* path, const fz_stroke_state* stroke,
                         fz_matrix ctm, fz_colorspace* colorspace, const float* color, float alpha,
                         fz_color_params params) {
    // The stroke is given to the bounds as well, since its width reaches beyond the path.
    hooked->Drew(fz_bound_path(ctx, path, stroke, ctm));
    hooked->strokePath(ctx, device, path, stroke, ctm, colorspace, color, alpha, params);
  }
  static void StrokeText(fz_context* ctx, fz_device* device, const fz_text* text, const fz_stroke_state* stroke,
                         fz_matrix ctm, fz_colorspace* colorspace, const float* color, float alpha,
                         fz_color_params params) {
    hooked->Drew(fz_bound_text(ctx, text, stroke, ctm));
    hooked->strokeText(ctx, device, text, stroke, ctm, colorspace, color, alpha, params);
  }
  static void FillShade(fz_context* ctx, fz_device* device, fz_shade* shade, fz_matrix ctm, float alpha,
                        fz_color_params params) {
    hooked->Drew(fz_bound_shade(ctx, shade, ctm));
    hooked->fillShade(ctx, device, shade, ctm, alpha, params);
  }
  static void FillImage(fz_context* ctx, fz_device* device, fz_image* image, fz_matrix ctm, float alpha,
                        fz_color_params params) {
    // MuPDF draws an image into the unit square, so the transformed square is the area it covers.
    hooked->Drew(fz_transform_rect(fz_unit_rect, ctm));
    hooked->fillImage(ctx, device, image, ctm, alpha, params);
  }
  static void FillImageMask(fz_context* ctx, fz_device* device, fz_image* image, fz_matrix ctm,
                            fz_colorspace* colorspace, const float* color, float alpha, fz_color_params params) {
    hooked->Drew(fz_transform_rect(fz_unit_rect, ctm));
    hooked->fillImageMask(ctx, device, image, ctm, colorspace, color, alpha, params);
  }

  static void ClipPath(fz_context* ctx, fz_device* device, const fz_path* path, int evenOdd, fz_matrix ctm,
                       fz_rect scissor) {
    Hooks& h = *hooked;
    // The device is called first: when it raises an error, the jump skips Push and no entry is
    // added.
    h.clipPath(ctx, device, path, evenOdd, ctm, scissor);
    Scissor rect;
    h.Push(RectOf(ctx, path, ctm, rect) ? &rect : nullptr);
  }
  static void ClipStrokePath(fz_context* ctx, fz_device* device, const fz_path* path, const fz_stroke_state* stroke,
                             fz_matrix ctm, fz_rect scissor) {
    hooked->clipStrokePath(ctx, device, path, stroke, ctm, scissor);
    // The outline of a stroke is not taken as a rectangle, so text goes to the device until this
    // clip is popped.
    hooked->Push(nullptr);
  }
  static void ClipText(fz_context* ctx, fz_device* device, const fz_text* text, fz_matrix ctm, fz_rect scissor) {
    hooked->clipText(ctx, device, text, ctm, scissor);
    hooked->Push(nullptr);
  }
  static void ClipStrokeText(fz_context* ctx, fz_device* device, const fz_text* text, const fz_stroke_state* stroke,
                             fz_matrix ctm, fz_rect scissor) {
    hooked->clipStrokeText(ctx, device, text, stroke, ctm, scissor);
    hooked->Push(nullptr);
  }
  static void ClipImageMask(fz_context* ctx, fz_device* device, fz_image* image, fz_matrix ctm, fz_rect scissor) {
    hooked->clipImageMask(ctx, device, image, ctm, scissor);
    hooked->Push(nullptr);
  }
  static void PopClip(fz_context* ctx, fz_device* device) {
    hooked->popClip(ctx, device);
    hooked->Pop();
  }
  // A mask's content is drawn into the mask, and the mask then clips until popped.
  static void BeginMask(fz_context* ctx, fz_device* device, fz_rect area, int luminosity, fz_colorspace* colorspace,
                        const float* backdrop, fz_color_params params) {
    hooked->beginMask(ctx, device, area, luminosity, colorspace, backdrop, params);
    // This one entry covers both the mask's content and the clip that follows. The end of the mask
    // is not hooked, so it is PopClip that removes it.
    hooked->Push(nullptr);
  }
  static void BeginGroup(fz_context* ctx, fz_device* device, fz_rect area, fz_colorspace* colorspace, int isolated,
                         int knockout, int blendmode, float alpha) {
    hooked->beginGroup(ctx, device, area, colorspace, isolated, knockout, blendmode, alpha);
    // What is drawn in a group is blended as a whole when the group ends, so its text has to go to
    // the device with the rest.
    hooked->Push(nullptr);
  }
  static void EndGroup(fz_context* ctx, fz_device* device) {
    hooked->endGroup(ctx, device);
    hooked->Pop();
  }
  // A pattern's cell is drawn apart and then laid over its area: where
  // that is, is not worth working out.
  static int BeginTile(fz_context* ctx, fz_device* device, fz_rect area, fz_rect view, float xstep, float ystep,
                       fz_matrix ctm, int id) {
    // Marked before the device is called, as with the other drawing.
    hooked->ink.drawn_.MarkAll();
    const int cached = hooked->beginTile(ctx, device, area, view, xstep, ystep, ctm, id);
    // Pushed whether or not the device had the cell cached, to match the Pop in EndTile.
    hooked->Push(nullptr);
    return cached;
  }
  static void EndTile(fz_context* ctx, fz_device* device) {
    hooked->endTile(ctx, device);
    hooked->Pop();
  }
};

thread_local TextInk::Hooks* TextInk::Hooks::hooked = nullptr;

std::size_t TextInk::KeyHash::operator()(const Key& k) const {
  // Hashes the same fields that Find puts into a Key: the font by address, the four matrix values
  // by their bits, and the two subpixel steps packed into separate bytes, so that 1 and 2 give
  // 0x102.
  std::size_t h = std::hash<const void*>()(k.font) ^ (static_cast<std::size_t>(k.gid) * 0x9E3779B97F4A7C15ull);
  for (const float f : {k.a, k.b, k.c, k.d}) h = (h ^ std::bit_cast<std::uint32_t>(f)) * 0x100000001B3ull;
  return h ^ (static_cast<std::size_t>(k.qe) << 8 | k.qf);
}

TextInk::TextInk(fz_context* ctx, int width, int height, int band)
    : ctx_(ctx), ink_(width, height), drawn_(width, height, band), hooks_(std::make_unique<Hooks>(*this)) {
  hooks_->page = {0, 0, width, height};
}

TextInk::~TextInk() {
  // Detach writes to the device if one is still attached, and Forget gives fonts back through
  // ctx_, so both must still be alive here.
  Detach();
  Forget();
}

void TextInk::Forget() {
  // Gives back the reference that Find took for each entry.
  for (const auto& [key, glyph] : glyphs_) fz_drop_font(ctx_, key.font);
  glyphs_.clear();
  // These point into the map just cleared and must go with it.
  recent_.fill({});
}

// Starts a new page: the ink and marks of the last one are cleared, so they must be used before
// this. Detach has to come between two calls: attaching the same device again would save the hooks
// as the device's own callbacks, and they would call themselves without end.
void TextInk::Attach(fz_device* device) {
  ink_.Clear();
  drawn_.Clear();
  Hooks& h = *hooks_;
  h.device = device;
  h.clips.clear();
  h.unknown = 0;
  // Each exchange saves the device's callback and installs the hook in one step. Every field saved
  // here has its counterpart in Detach, and a hook added to one must be added to the other.
  h.fillPath = std::exchange(device->fill_path, Hooks::FillPath);
  h.strokePath = std::exchange(device->stroke_path, Hooks::StrokePath);
  h.fillText = std::exchange(device->fill_text, Hooks::FillText);
  h.strokeText = std::exchange(device->stroke_text, Hooks::StrokeText);
  h.fillShade = std::exchange(device->fill_shade, Hooks::FillShade);
  h.fillImage = std::exchange(device->fill_image, Hooks::FillImage);
  h.fillImageMask = std::exchange(device->fill_image_mask, Hooks::FillImageMask);
  h.clipPath = std::exchange(device->clip_path, Hooks::ClipPath);
  h.clipStrokePath = std::exchange(device->clip_stroke_path, Hooks::ClipStrokePath);
  h.clipText = std::exchange(device->clip_text, Hooks::ClipText);
  h.clipStrokeText = std::exchange(device->clip_stroke_text, Hooks::ClipStrokeText);
  h.clipImageMask = std::exchange(device->clip_image_mask, Hooks::ClipImageMask);
  h.popClip = std::exchange(device->pop_clip, Hooks::PopClip);
  h.beginMask = std::exchange(device->begin_mask, Hooks::BeginMask);
  h.beginGroup = std::exchange(device->begin_group, Hooks::BeginGroup);
  h.endGroup = std::exchange(device->end_group, Hooks::EndGroup);
  h.beginTile = std::exchange(device->begin_tile, Hooks::BeginTile);
  h.endTile = std::exchange(device->end_tile, Hooks::EndTile);
  Hooks::hooked = &h;
}

void TextInk::Detach() {
  Hooks& h = *hooks_;
  // A second call does nothing, so the destructor may follow an explicit Detach. When one is
  // attached, the device must still exist, since its fields are written.
  if (!h.device) return;
  fz_device* device = h.device;
  device->fill_path = h.fillPath;
  device->stroke_path = h.strokePath;
  device->fill_text = h.fillText;
  device->stroke_text = h.strokeText;
  device->fill_shade = h.fillShade;
  device->fill_image = h.fillImage;
  device->fill_image_mask = h.fillImageMask;
  device->clip_path = h.clipPath;
  device->clip_stroke_path = h.clipStrokePath;
  device->clip_text = h.clipText;
  device->clip_stroke_text = h.clipStrokeText;
  device->clip_image_mask = h.clipImageMask;
  device->pop_clip = h.popClip;
  device->begin_mask = h.beginMask;
  device->begin_group = h.beginGroup;
  device->end_group = h.endGroup;
  device->begin_tile = h.beginTile;
  device->end_tile = h.endTile;
  h.device = nullptr;
  Hooks::hooked = nullptr;
}

// Puts one glyph into ink_. False means nothing was laid and the device must draw it: the glyph is
// too large or too far out, could not be rendered, or memory ran out.
bool TextInk::Lay(fz_font* font, int gid, fz_matrix trm, const Scissor& scissor) {
  // Lay is called from inside MuPDF's C code, which a C++ exception must not cross.
  try {
    const Glyph* glyph = Find(font, gid, trm);
    if (!glyph) return false;
    // Find has adjusted trm by now. The whole pixels of its position are used here, and the
    // fraction is already in the bits that were found.
    Put(*glyph, static_cast<int>(std::floor(trm.e)), static_cast<int>(std::floor(trm.f)), scissor);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Looks in recent_, then in glyphs_, and renders the glyph when neither has it. The pointer holds
// only until the next call, which may empty the cache. Null means the glyph cannot be laid.
const TextInk::Glyph* TextInk::Find(fz_font* font, int gid, fz_matrix& trm) {
  // fz_subpixel_adjust changes trm, so the matrix as it was given is kept for RenderGlyph.
  const fz_matrix asked = trm;
  fz_matrix subpixel;
  unsigned char qe = 0, qf = 0;
  const float size = fz_subpixel_adjust(ctx_, &trm, &subpixel, &qe, &qf);
  // The negated comparisons refuse NaN too, and the bound on the position keeps the casts in Lay
  // within int.
  if (!(size <= kLargestGlyph) || !(std::abs(trm.e) < 1e6f && std::abs(trm.f) < 1e6f)) return nullptr;
  // The position in whole pixels is left out of the key, so the same bits serve wherever the glyph
  // falls on the same fraction of a pixel.
  const Key key{font, gid, trm.a, trm.b, trm.c, trm.d, qe, qf};
  // The glyphs met last are found without the map.
  const std::size_t hash = KeyHash()(key);
  // Each hash has one slot. Two glyphs that share it just replace one another, and the map still
  // has both.
  auto& [recentKey, recentGlyph] = recent_[hash % recent_.size()];
  if (recentGlyph && recentKey == key) return recentGlyph;
  if (const auto found = glyphs_.find(key); found != glyphs_.end()) {
    recentKey = key;
    recentGlyph = &found->second;
    return recentGlyph;
  }
  // Done before the new entry is made, so the pointer returned below is not among those cleared.
  if (glyphs_.size() >= kMostGlyphs) Forget();
  bool failed = false;
  fz_pixmap* pixmap = RenderGlyph(ctx_, font, gid, asked, failed);
  // A failure is not cached: the glyph is tried again the next time it appears.
  if (failed) return nullptr;
  Glyph glyph;
  // Frees the pixmap on the way out, also when BitsOf or emplace throws for lack of memory.
  struct Drop {
    fz_context* ctx;
    fz_pixmap* pixmap;
    ~Drop() { fz_drop_pixmap(ctx, pixmap); }
  } drop{ctx_, pixmap};
  if (pixmap && fz_pixmap_components(ctx_, pixmap) == 1) glyph = BitsOf(pixmap);
  // A glyph without a pixmap or ink is stored too, as an empty entry, so it is not rendered again.
  const auto made = glyphs_.emplace(key, std::move(glyph)).first;
  // Taken after emplace, so that a throw there leaves no reference behind. Holding the font keeps
  // its address from being given to another font while it is part of a key.
  fz_keep_font(ctx_, font);
  recent_[KeyHash()(key) % recent_.size()] = {key, &made->second};
  return &made->second;
}

// Turns grey samples into bits, black from kTextInk up. A first pass finds the box around the ink
// and a second one stores it, in words or in bytes depending on its width.
TextInk::Glyph TextInk::BitsOf(fz_pixmap* pixmap) const {
  const int width = fz_pixmap_width(ctx_, pixmap), height = fz_pixmap_height(ctx_, pixmap);
  const int stride = fz_pixmap_stride(ctx_, pixmap);
  const unsigned char* samples = fz_pixmap_samples(ctx_, pixmap);
  auto inked = [&](int x, int y) { return samples[static_cast<std::ptrdiff_t>(y) * stride + x] >= kTextInk; };
  // The glyph's bits cut to its ink.
  int left = width, right = -1, top = height, bottom = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (inked(x, y)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  Glyph glyph;
  // No sample reached the threshold, so there is nothing to store.
  if (right < 0) return glyph;
  // The pixmap's own offset plus the columns cut off, so the trimmed bits still land in the same
  // place.
  glyph.left = fz_pixmap_x(ctx_, pixmap) + left;
  glyph.top = fz_pixmap_y(ctx_, pixmap) + top;
  // Both ends are inked, hence the 1: columns 3 to 10 make a width of 8.
  glyph.width = right - left + 1;
  glyph.height = bottom - top + 1;
  const int bytes = (glyph.width + 7) / 8;
  // One of the two stores is filled, and Put tells which by whether rows is empty.
  if (glyph.width <= kNarrow) glyph.rows.assign(static_cast<std::size_t>(glyph.height), 0);
  else glyph.wide.assign(static_cast<std::size_t>(bytes) * glyph.height, 0);
  for (int y = 0; y < glyph.height; ++y)
    for (int x = 0; x < glyph.width; ++x) {
      if (!inked(left + x, top + y)) continue;
      // Column 0 is the top bit of the word. In bytes, column 10 is byte 1 and 0x80 >> 2 = 0x20.
      if (glyph.width <= kNarrow) glyph.rows[y] |= std::uint64_t{1} << (63 - x);
      else glyph.wide[static_cast<std::size_t>(y) * bytes + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  return glyph;
}

// ORs a glyph into the bitmap with its origin at x, y, cut to the scissor and the page. White
// pixels of the glyph leave what is there, so overlapping glyphs do not erase each other.
void TextInk::Put(const Glyph& glyph, int x, int y, const Scissor& scissor) {
  const int left = x + glyph.left, top = y + glyph.top;
  const int from = std::max({top, scissor.y0, 0}), to = std::min({top + glyph.height, scissor.y1, ink_.Height()});
  const int clipLeft = std::max(scissor.x0, 0), clipRight = std::min(scissor.x1, ink_.Width());
  if (from >= to || left >= clipRight || left + glyph.width <= clipLeft) return;
  // The quick way needs the glyph uncut on both sides and eight whole bytes left in the row, or it
  // would write past the row's end. With 216 bytes in a row, a glyph at column 1671 starts in byte
  // 208 and just fits; one at 1672 takes the loop below.
  if (!glyph.rows.empty() && left >= clipLeft && left + glyph.width <= clipRight && left / 8 + 8 <= ink_.BytesPerRow()) {
    // A row of the glyph is one word ORed into the eight bytes it falls in.
    const std::size_t stride = static_cast<std::size_t>(ink_.BytesPerRow());
    std::uint8_t* at = ink_.Row(0).data() + static_cast<std::size_t>(from) * stride + left / 8;
    for (int row = from; row < to; ++row, at += stride) {
      // At column 13 the word starts at byte 1 and is shifted by 5.
      std::uint64_t bits = glyph.rows[row - top] >> (left % 8);  // the first pixel in the top bit
      // The first pixel's byte must come first in memory, and a little-endian machine would store
      // it last.
      if constexpr (std::endian::native == std::endian::little) bits = __builtin_bswap64(bits);
      std::uint64_t word;
      // Copied rather than accessed through a cast pointer, because the address need not be
      // aligned for a word.
      std::memcpy(&word, at, 8);
      word |= bits;
      std::memcpy(at, &word, 8);
    }
    return;
  }
  const int bytes = (glyph.width + 7) / 8;
  for (int row = from; row < to; ++row)
    for (int px = std::max(left, clipLeft); px < std::min(left + glyph.width, clipRight); ++px) {
      const int gx = px - left, gy = row - top;
      const bool black = glyph.rows.empty() ? (glyph.wide[static_cast<std::size_t>(gy) * bytes + gx / 8] >> (7 - gx % 8)) & 1
                                            : (glyph.rows[gy] >> (63 - gx)) & 1;
      if (black) ink_.SetBlack(px, row);
    }
}

}  // namespace convert
