#include "platform/cas/scan/sane_scanner.h"

// SANE keeps its state for the whole process, so one scan at a time goes
// through sane_init ... sane_exit.
#include <sane/sane.h>
#include <pthread.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/cas/scan/sane_library.h"
#include "platform/cas/scan/scan_frame.h"
#include "platform/text/upper_case.h"

namespace cas {

namespace {

constexpr double kPageWidthMm = kFaxWidth / 204.0 * 25.4;
constexpr double kPageHeightMm = kFineRows / 196.0 * 25.4;
constexpr std::size_t kLargestFrame = 256u << 20;  // a scanner that never says EOF is cut off here

std::mutex& SaneLock() {
  static std::mutex lock;
  return lock;
}

void* EndThroughPthreadExit(void*) { pthread_exit(nullptr); }

// glibc loads its unwinder the first time a thread ends through pthread_exit
// or is cancelled. SANE's backends cancel their reader threads
// asynchronously, and a cancel that lands while that load is under way leaves
// the dynamic loader's lock held for good: the next dlclose (sane_exit) and
// the process's exit hang. So it is loaded once, up front.
void LoadThreadUnwinder() {
  static std::once_flag once;
  std::call_once(once, [] {
    pthread_t thread;
    if (pthread_create(&thread, nullptr, EndThroughPthreadExit, nullptr) == 0) pthread_join(thread, nullptr);
  });
}

struct Session {
  Session() { LoadThreadUnwinder(); }
  bool started = false;
  SANE_Handle handle = nullptr;
  ~Session() {
    if (handle) {
      Sane()->cancel(handle);
      Sane()->close(handle);
    }
    if (started) Sane()->exit();
  }
};

class Options {
 public:
  explicit Options(SANE_Handle h) : h_(h) {}

  // The option's number when the device has it and lets it be set; 0 otherwise.
  SANE_Int Find(const char* name) const {
    SANE_Int count = 0;
    if (Sane()->control_option(h_, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD) return 0;
    for (SANE_Int i = 1; i < count; ++i) {
      const SANE_Option_Descriptor* d = Sane()->get_option_descriptor(h_, i);
      if (d && d->name && std::strcmp(d->name, name) == 0 && SANE_OPTION_IS_ACTIVE(d->cap) &&
          SANE_OPTION_IS_SETTABLE(d->cap))
        return i;
    }
    return 0;
  }

  // The first of the wanted values (compared without case, as a part of the
  // device's word) that the device's list offers; set, or false.
  bool SetChoice(const char* name, std::initializer_list<const char*> wanted) const {
    const SANE_Int i = Find(name);
    const SANE_Option_Descriptor* d = i ? Sane()->get_option_descriptor(h_, i) : nullptr;
    if (!d || d->type != SANE_TYPE_STRING || d->constraint_type != SANE_CONSTRAINT_STRING_LIST) return false;
    for (const char* want : wanted)
      for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s)
        if (text::LowerCase(*s).find(text::LowerCase(want)) != std::string::npos) {
          std::vector<char> value(std::max<std::size_t>(d->size, std::strlen(*s) + 1), 0);
          std::strcpy(value.data(), *s);
          return Sane()->control_option(h_, i, SANE_ACTION_SET_VALUE, value.data(), nullptr) == SANE_STATUS_GOOD;
        }
    return false;
  }

  std::optional<double> Number(const char* name) const {
    const SANE_Int i = Find(name);
    const SANE_Option_Descriptor* d = i ? Sane()->get_option_descriptor(h_, i) : nullptr;
    if (!d || d->size != sizeof(SANE_Word) || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED))
      return std::nullopt;
    SANE_Word w = 0;
    if (Sane()->control_option(h_, i, SANE_ACTION_GET_VALUE, &w, nullptr) != SANE_STATUS_GOOD) return std::nullopt;
    return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : w;
  }

  // The range of a number option, when it has one.
  std::optional<std::pair<double, double>> Range(const char* name) const {
    const SANE_Int i = Find(name);
    const SANE_Option_Descriptor* d = i ? Sane()->get_option_descriptor(h_, i) : nullptr;
    if (!d || d->constraint_type != SANE_CONSTRAINT_RANGE) return std::nullopt;
    const auto un = [d](SANE_Word w) { return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w); };
    return std::make_pair(un(d->constraint.range->min), un(d->constraint.range->max));
  }

  // Sets a number, brought into the device's range or to its nearest listed value.
  bool SetNumber(const char* name, double value) const {
    const SANE_Int i = Find(name);
    const SANE_Option_Descriptor* d = i ? Sane()->get_option_descriptor(h_, i) : nullptr;
    if (!d || d->size != sizeof(SANE_Word) || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED)) return false;
    const bool fixed = d->type == SANE_TYPE_FIXED;
    const auto un = [fixed](SANE_Word w) { return fixed ? SANE_UNFIX(w) : double(w); };
    if (d->constraint_type == SANE_CONSTRAINT_RANGE)
      value = std::clamp(value, un(d->constraint.range->min), un(d->constraint.range->max));
    if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list[0] > 0) {
      const SANE_Word* list = d->constraint.word_list;
      double best = un(list[1]);
      for (SANE_Word n = 1; n <= list[0]; ++n)
        if (std::abs(un(list[n]) - value) < std::abs(best - value)) best = un(list[n]);
      value = best;
    }
    SANE_Word w = fixed ? SANE_FIX(value) : static_cast<SANE_Word>(std::lround(value));
    return Sane()->control_option(h_, i, SANE_ACTION_SET_VALUE, &w, nullptr) == SANE_STATUS_GOOD;
  }

  // A quarter of the option's range up or down from where the device has it.
  bool Nudge(const char* name, int direction) const {
    const auto range = Range(name);
    const auto now = Number(name);
    if (!range || !now) return false;
    return direction == 0 || SetNumber(name, *now + direction * (range->second - range->first) / 4);
  }

 private:
  SANE_Handle h_;
};

// Feeder, page size, mode, resolution, brightness and contrast as the
// settings ask; what the device lacks is left to the conversion.
void Prepare(const Options& o, const ScanLook& look, ScanFrame& frame) {
  o.SetChoice(SANE_NAME_SCAN_SOURCE, {"feeder", "adf"});
  // SANE's test device draws solid black unless told: a grid shows a user
  // trying a scan that the page came through. Real devices lack the option.
  o.SetChoice("test-picture", {"grid"});
  for (const char* corner : {SANE_NAME_SCAN_TL_X, SANE_NAME_SCAN_TL_Y})
    if (const auto r = o.Range(corner)) o.SetNumber(corner, r->first);
  if (const auto r = o.Range(SANE_NAME_SCAN_BR_X)) o.SetNumber(SANE_NAME_SCAN_BR_X, std::min(r->second, kPageWidthMm));
  if (const auto r = o.Range(SANE_NAME_SCAN_BR_Y)) o.SetNumber(SANE_NAME_SCAN_BR_Y, std::min(r->second, kPageHeightMm));
  // Halftone is dithered here from grey; lineart comes as the device makes it.
  if (look.tone == 'H' || !o.SetChoice(SANE_NAME_SCAN_MODE, {SANE_VALUE_SCAN_MODE_LINEART}))
    o.SetChoice(SANE_NAME_SCAN_MODE, {SANE_VALUE_SCAN_MODE_GRAY, "grey"});
  o.SetNumber(SANE_NAME_SCAN_RESOLUTION, look.fine ? 200 : 100);
  frame.dpi = o.Number(SANE_NAME_SCAN_RESOLUTION).value_or(look.fine ? 200 : 100);
  frame.brightnessDone = o.Nudge(SANE_NAME_BRIGHTNESS, look.bright == 'L' ? 1 : look.bright == 'D' ? -1 : 0);
  frame.contrastDone = o.Nudge(SANE_NAME_CONTRAST, look.highContrast ? 1 : 0);
}

std::string Read(SANE_Handle h, ScanFrame& frame) {
  if (SANE_Status s = Sane()->start(h); s != SANE_STATUS_GOOD) return Sane()->strstatus(s);
  SANE_Parameters p;
  if (SANE_Status s = Sane()->get_parameters(h, &p); s != SANE_STATUS_GOOD) return Sane()->strstatus(s);
  if ((p.format != SANE_FRAME_GRAY && p.format != SANE_FRAME_RGB) || !p.last_frame)
    return "frames of another kind than grey or colour";
  if (p.depth != 1 && p.depth != 8 && p.depth != 16) return "samples of " + std::to_string(p.depth) + " bits";
  if (p.bytes_per_line <= 0 || p.pixels_per_line <= 0) return "no picture size";
  std::vector<SANE_Byte> chunk(64 * 1024);
  for (;;) {
    SANE_Int length = 0;
    const SANE_Status s = Sane()->read(h, chunk.data(), static_cast<SANE_Int>(chunk.size()), &length);
    if (s == SANE_STATUS_EOF) break;
    if (s != SANE_STATUS_GOOD) return Sane()->strstatus(s);
    frame.data.insert(frame.data.end(), chunk.begin(), chunk.begin() + length);
    if (frame.data.size() > kLargestFrame) return "no end to the picture";
  }
  frame.width = p.pixels_per_line;
  frame.depth = p.depth;
  frame.channels = p.format == SANE_FRAME_RGB ? 3 : 1;
  frame.bytesPerLine = p.bytes_per_line;
  frame.height = static_cast<int>(frame.data.size() / p.bytes_per_line);
  if (p.lines > 0) frame.height = std::min(frame.height, p.lines);
  return frame.height > 0 ? "" : "an empty picture";
}

class SaneScanner : public ScanSource {
 public:
  ScanResult Scan(std::string_view scanSettings, const DriverSettings& settings) const override {
    ScanResult result;
    if (text::LowerCase(settings.scanner) == "none") {
      result.problem = "no scanner is set";
      return result;
    }
    std::lock_guard lock(SaneLock());
    if (!Sane()) {
      result.problem = "SANE's library (libsane.so.1) cannot be loaded";
      return result;
    }
    Session session;
    SANE_Int version = 0;
    if (Sane()->init(&version, nullptr) != SANE_STATUS_GOOD) {
      result.problem = "SANE does not start";
      return result;
    }
    session.started = true;
    if (SANE_Status s = Sane()->open(settings.scanner.c_str(), &session.handle); s != SANE_STATUS_GOOD) {
      session.handle = nullptr;
      result.problem = "scanner \"" + settings.scanner + "\": " + Sane()->strstatus(s);
      return result;
    }
    const ScanLook look = ParseScanLook(scanSettings);
    ScanFrame frame;
    Prepare(Options(session.handle), look, frame);
    if (std::string why = Read(session.handle, frame); !why.empty()) {
      result.problem = "scanner \"" + settings.scanner + "\": " + why;
      return result;
    }
    result.page = FaxPageOf(frame, look);
    return result;
  }
};

}  // namespace

std::shared_ptr<const ScanSource> MakeSaneScanner() { return std::make_shared<SaneScanner>(); }

bool SaneDeviceOpens(const std::string& device) {
  std::lock_guard lock(SaneLock());
  if (!Sane()) return false;
  Session session;
  SANE_Int version = 0;
  if (Sane()->init(&version, nullptr) != SANE_STATUS_GOOD) return false;
  session.started = true;
  if (Sane()->open(device.c_str(), &session.handle) == SANE_STATUS_GOOD) return true;
  session.handle = nullptr;
  return false;
}

}  // namespace cas
