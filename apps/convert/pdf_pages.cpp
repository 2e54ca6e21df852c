/*
 * Opens the PDF once to check its password and count its pages, then has the page pipeline render
 * them. Each pipeline thread gets a PdfWorker, which opens the document again on its own context,
 * draws a page in grey and makes it bilevel. The contexts draw on one memory budget, whose refused
 * flag decides whether a failure is reported as a lack of memory. Small wrappers turn MuPDF's
 * errors into return values before they reach code with destructors.
 */
#include "apps/convert/pdf_pages.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <vector>

#include "apps/convert/binarize.h"
#include "apps/convert/mupdf_context.h"
#include "apps/convert/page_fit.h"
#include "apps/convert/page_pipeline.h"
#include "apps/convert/text_ink.h"
#include "platform/cas/pages/parallel.h"

namespace convert {

namespace {

constexpr int kMostThreads = 4;  // each holds two page buffers of 4 MB: memory stays below twice ghostscript's
constexpr std::size_t kPagePixels = static_cast<std::size_t>(cas::kFaxWidth) * cas::kFineRows;

// What MuPDF said when a call threw.
struct Failure {
  int code = FZ_ERROR_NONE;
  char message[256] = "";
  // Copies the message out, cut to 255 characters, so that it can still be read after the context
  // has moved on or gone.
  void Take(fz_context* ctx) {
    code = fz_caught(ctx);
    std::snprintf(message, sizeof message, "%s", fz_caught_message(ctx));
  }
};

// The functions that call MuPDF keep only plain data in their frames: its
// errors jump back past them.
fz_document* OpenPdf(fz_context* ctx, const char* file, Failure& failure) {
  pdf_document* pdf = nullptr;
  // A variable changed inside fz_try may be stale after an error jumps back, unless fz_var keeps
  // it out of a register.
  fz_var(pdf);
  fz_try(ctx) { pdf = pdf_open_document(ctx, file); }
  fz_catch(ctx) {
    failure.Take(ctx);
    return nullptr;
  }
  return &pdf->super;
}

void Close(fz_context* ctx, fz_document* doc) { fz_drop_document(ctx, doc); }

// 1 when the document is encrypted and its empty password does not open it.
int NeedsPassword(fz_context* ctx, fz_document* doc) {
  // Starts at 1, so that an error while asking counts as locked, not as open.
  int needs = 1;
  fz_var(needs);
  fz_try(ctx) { needs = fz_needs_password(ctx, doc); }
  fz_catch(ctx) {}
  return needs;
}

int Authenticate(fz_context* ctx, fz_document* doc, const char* password) {
  int opened = 0;
  fz_var(opened);
  fz_try(ctx) { opened = fz_authenticate_password(ctx, doc, password); }
  fz_catch(ctx) {}
  return opened;
}

int PageCount(fz_context* ctx, fz_document* doc, Failure& failure) {
  // Stays -1 on an error, which the caller tells apart from a document that has 0 pages.
  int pages = -1;
  fz_var(pages);
  fz_try(ctx) { pages = fz_count_pages(ctx, doc); }
  fz_catch(ctx) { failure.Take(ctx); }
  return pages;
}

// Where the page lands on the fax page: scaled to fit, in the middle, a
// landscape page turned a quarter to the left (its top to the left edge).
fz_matrix FaxTransform(fz_rect box) {
  const float width = box.x1 - box.x0, height = box.y1 - box.y0;
  const bool turn = width > height;
  // fz_concat applies its left matrix first. The box is moved to the origin, since it need not
  // start there, before anything is turned or scaled.
  fz_matrix m = fz_translate(-box.x0, -box.y0);
  // The turn sends (x, y) to (y, -x), above the page; moving down by the old width brings it back.
  // On a page 792 x 612 points the top right corner (792, 0) lands at (0, 0).
  if (turn) m = fz_concat(fz_concat(m, fz_rotate(-90)), fz_translate(0, width));
  // The size goes in as inches, 72 points each, with the sides swapped for a turned page: 792 x
  // 612 points is fitted as 8.5 x 11 inches.
  const FaxFit fit = turn ? FitToFax(height / 72, width / 72) : FitToFax(width / 72, height / 72);
  m = fz_concat(m, fz_scale(static_cast<float>(fit.xDpi / 72), static_cast<float>(fit.yDpi / 72)));
  // Whole-number division keeps the margins on whole pixels: 2149 rows out of 2286 leave 137, so
  // the page starts 68 rows down.
  return fz_concat(m, fz_translate(static_cast<float>((cas::kFaxWidth - fit.width) / 2),
                                   static_cast<float>((cas::kFineRows - fit.height) / 2)));
}

// Page index in grey into pixels (kFaxWidth x kFineRows, one byte each,
// white), its dark text into text's ink.
bool RenderPage(fz_context* ctx, fz_document* doc, int index, unsigned char* pixels, TextInk* text, fz_cookie* cookie,
                Failure& failure) {
  fz_page* page = nullptr;
  fz_pixmap* pixmap = nullptr;
  fz_device* device = nullptr;
  bool rendered = false;
  fz_var(page);
  fz_var(pixmap);
  fz_var(device);
  fz_var(rendered);
  fz_try(ctx) {
    page = fz_load_page(ctx, doc, index);
    const fz_matrix transform = FaxTransform(fz_bound_page(ctx, page));
    // The pixmap is laid over the caller's buffer, without alpha and without padding between rows;
    // dropping it leaves the buffer alone, ready for the next page.
    pixmap = fz_new_pixmap_with_data(ctx, fz_device_gray(ctx), cas::kFaxWidth, cas::kFineRows, nullptr, 0,
                                     cas::kFaxWidth, pixels);
    device = fz_new_draw_device(ctx, fz_identity, pixmap);
    text->Attach(device);
    fz_run_page(ctx, page, device, transform, cookie);
    // Closing finishes the drawing and can itself throw, so the page counts as rendered only after
    // it.
    fz_close_device(ctx, device);
    rendered = true;
  }
  // Runs after success and error alike, also when the page could not even be loaded; what was not
  // made is still null, which the drop calls accept. The text ink is detached while the device
  // still exists.
  fz_always(ctx) {
    text->Detach();
    fz_drop_device(ctx, device);
    fz_drop_pixmap(ctx, pixmap);
    fz_drop_page(ctx, page);
  }
  fz_catch(ctx) { failure.Take(ctx); }
  return rendered;
}

std::string Unreadable(const Failure& failure) {
  std::string why = "is not a PDF that can be read";
  if (failure.message[0]) why += std::string(" (") + failure.message + ")";
  return why;
}

// A document open on one thread's context.
class OpenDocument {
 public:
  OpenDocument(MupdfBudget& budget, int sharing, const std::filesystem::path& file) : ctx_(budget, sharing) {
    if (ctx_.get()) doc_ = OpenPdf(ctx_.get(), file.c_str(), failure_);
  }
  // The document goes here, before the member ctx_ it was opened on is destroyed.
  ~OpenDocument() {
    if (doc_) Close(ctx_.get(), doc_);
  }
  OpenDocument(const OpenDocument&) = delete;
  OpenDocument& operator=(const OpenDocument&) = delete;

  fz_context* Context() const { return ctx_.get(); }
  fz_document* Document() const { return doc_; }
  Failure& LastFailure() { return failure_; }

  // Opens an encrypted document with the password; empty when it is open.
  std::string Unlock(const std::string& password) {
    // Needs an open document: callers check Document() first.
    if (!NeedsPassword(ctx_.get(), doc_)) return "";
    if (password.empty()) return "is an encrypted PDF: it cannot be faxed without its password (--password-file FILE)";
    if (!Authenticate(ctx_.get(), doc_, password.c_str()))
      return "is an encrypted PDF, and the password given does not open it";
    return "";
  }

 private:
  MupdfContext ctx_;
  fz_document* doc_ = nullptr;
  Failure failure_;
};

// One thread's renderer, whose document, grey buffer and text ink are reused from page to page.
// Open must have returned an empty string before Make is called, since Make uses the document and
// text_ without checking them.
class PdfWorker : public PageWorker {
 public:
  PdfWorker(MupdfBudget& budget, int sharing, const std::filesystem::path& file)
      : document_(budget, sharing, file), grey_(kPagePixels, kWhite) {
    // Without a context there is no text ink either; Open then reports the failure, as there is no
    // document.
    if (document_.Context()) text_.emplace(document_.Context(), cas::kFaxWidth, cas::kFineRows, kBlock);
  }
  std::string Open(const std::string& password) {
    if (!document_.Document()) return Unreadable(document_.LastFailure());
    return document_.Unlock(password);
  }
  PageMade Make(int index) override {
    // The cookie is reused, so an abort left from the page before must be cleared. Its flag is a
    // plain int in a C struct that Cancel sets from another thread, hence the atomic_ref.
    std::atomic_ref<int>(cookie_.abort).store(0);
    Failure failure;
    // Comes before rendering, while text_ still holds the columns of the page before.
    WhitenDrawn();
    if (!RenderPage(document_.Context(), document_.Document(), index, grey_.data(), &*text_, &cookie_, failure))
      return {std::nullopt, "cannot be rendered on page " + std::to_string(index + 1) + " (" + failure.message + ")"};
    // An aborted run can end without an error and leave the page half drawn, so the flag is read
    // again to keep such a page from being handed on.
    if (std::atomic_ref<int>(cookie_.abort).load()) return {std::nullopt, "was cancelled"};
    const GrayView view{grey_.data(), cas::kFaxWidth, cas::kFineRows, cas::kFaxWidth};
    return {PicturePage{Binarize(view, cas::kFaxWidth, {&text_->Bits(), &text_->Drawn()}), 196}, ""};
  }
  void Cancel() override { std::atomic_ref<int>(cookie_.abort).store(1); }

 private:
  // The buffer white again where the page before drew: only there.
  void WhitenDrawn() {
    const DrawnColumns& drawn = text_->Drawn();
    // To is one past the last column drawn: From 100 and To 300 whiten 200 bytes. A row without
    // drawing has From not below To and is skipped.
    for (int y = 0; y < cas::kFineRows; ++y)
      if (drawn.From(y) < drawn.To(y))
        std::memset(grey_.data() + static_cast<std::size_t>(y) * cas::kFaxWidth + drawn.From(y), kWhite,
                    static_cast<std::size_t>(drawn.To(y) - drawn.From(y)));
  }

  OpenDocument document_;  // before text_, which drops its fonts when it goes
  fz_cookie cookie_{};
  std::vector<unsigned char> grey_;
  std::optional<TextInk> text_;
};

int Threads(const ConvertOptions& options, int pages) {
  // Zero or less means as many as there are idle cores. With 8 idle cores, 3 pages get 3 threads
  // and 100 pages get 4.
  const int wanted = options.threads > 0 ? options.threads : static_cast<int>(cas::IdleCores());
  return std::clamp(std::min(wanted, pages), 1, kMostThreads);
}

std::string MemoryRefusal(const ConvertLimits& limits) {
  return "needs more memory to render than the " + std::to_string(limits.rendererMegabytes) +
         " MB allowed (renderer-megabytes in CAS.INI)";
}

}  // namespace

std::string PdfPages(const std::filesystem::path& file, const ConvertOptions& options, const PageTaker& take) {
  const ConvertLimits& limits = options.limits;
  // Megabytes to bytes. The probe and the workers all count against this one budget, so it has to
  // outlive them.
  MupdfBudget budget(static_cast<std::size_t>(limits.rendererMegabytes) << 20);
  int pages = 0;
  {
    // The probe has a scope of its own, so that its memory is back in the budget before the
    // workers open the document.
    OpenDocument probe(budget, 1, file);
    if (!probe.Context()) return MemoryRefusal(limits);
    // A refused allocation can make a sound file look unreadable, so the budget is asked first.
    if (!probe.Document()) return budget.refused ? MemoryRefusal(limits) : Unreadable(probe.LastFailure());
    if (std::string locked = probe.Unlock(options.password); !locked.empty()) return locked;
    pages = PageCount(probe.Context(), probe.Document(), probe.LastFailure());
    if (pages < 0) return Unreadable(probe.LastFailure());
  }
  if (pages == 0) return "is a PDF without pages";
  if (pages > limits.mostPages) return TooManyPages(limits, pages);
  PipelineJob job;
  job.pages = pages;
  job.threads = Threads(options, pages);
  job.pageTime = std::chrono::seconds(limits.pageSeconds);
  // Called on each pipeline thread. Capturing by reference holds because MakePagesInOrder joins
  // its threads before it returns. The thread count splits the cache share: a budget of 256 MB and
  // 4 threads give each context 256 / 8 / 4 = 8 MB.
  job.newWorker = [&](std::string& error) -> std::unique_ptr<PageWorker> {
    auto worker = std::make_unique<PdfWorker>(budget, job.threads, file);
    error = worker->Open(options.password);
    if (!error.empty()) return nullptr;
    return worker;
  };
  job.tooSlow = [&](int index) {
    return "has a page (" + std::to_string(index + 1) + ") that takes longer than " + Seconds(limits.pageSeconds) +
           " to render (page-seconds in CAS.INI)";
  };
  std::string error = MakePagesInOrder(job, take);
  // A refusal alone is no failure, since MuPDF may empty its caches and still finish the page; it
  // counts only when there is an error too.
  if (!error.empty() && budget.refused) return MemoryRefusal(limits);
  return error;
}

}  // namespace convert
