#pragma once
// How pages meet spandsp's T.30 engine: a sending side draws each page the
// moment T.4 starts to code it, a receiving side gets
// each page's rows as T.4 decodes them. Only the page on the line is ever
// held as a bitmap.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/cas/pages/outgoing_pages.h"
#include "platform/cas/pages/pcx.h"

struct t30_state_s;

namespace cas {

// A TIFF file was opened (libtiff's hook): the feed whose stand-in it is
// takes over T.4's rows.
void PageFeedOpened(const char* name);

class PageFeed {
 public:
  // A page that cannot be drawn fails the call.
  explicit PageFeed(const OutgoingPages& pages) : pages_(pages) {}
  ~PageFeed();
  PageFeed(const PageFeed&) = delete;
  PageFeed& operator=(const PageFeed&) = delete;

  // Makes t30 send from this feed, pages first .. the last; call before the
  // call starts. The TIFF file t30 insists on is written to stand-in (one
  // blank row that gives the width and resolution).
  bool Use(t30_state_s* t30, const std::filesystem::path& standIn, int first);
  bool Failed() const { return failed_; }
  int Pages() const { return pages_.Count(); }
  // Pages drawn for the line so far.
  int PagesDrawn() const { return drawn_; }
  // Of the page being coded or sent: its bytes coded and sent so far.
  std::int32_t PageBytes() const;
  std::int32_t PageBytesSent() const;

 private:
  friend void PageFeedOpened(const char* name);
  // spandsp sets its page coder up afresh, and codes the first page, in one
  // call that opens the stand-in: opening it is the moment the feed gets in.
  void Attach();
  static int ReadRow(void* user, std::uint8_t buf[], std::size_t len);
  int NextRow(std::uint8_t buf[], std::size_t len);

  const OutgoingPages& pages_;
  t30_state_s* t30_ = nullptr;
  std::string standIn_;
  std::optional<Bitmap> page_;  // the page being coded
  int row_ = 0;
  bool failed_ = false;
  int drawn_ = 0;
};

class PageCatch {
 public:
  // Called with each page as it is complete.
  // vDpi: 196 for fine pages, 98 for normal ones.
  using Deliver = std::function<void(Bitmap page, int vDpi)>;
  explicit PageCatch(Deliver deliver) : deliver_(std::move(deliver)) {}
  // As PageFeed::Reattach, for the receiving side's decoder.
  void Attach(t30_state_s* t30);
  using Rows = std::vector<std::vector<std::uint8_t>>;
  // The page that came, of these rows, is asked for again (RTN): they are
  // kept to tell the next page by. True when it is the page asked for
  // before it.
  bool Refuse(Rows rows);
  // Whether the page delivered last was the one asked for again.
  bool WasRefusedPage() const { return again_; }

 private:
  static int WriteRow(void* user, const std::uint8_t buf[], std::size_t len);
  Deliver deliver_;
  t30_state_s* t30_ = nullptr;
  Rows rows_;
  std::optional<Rows> refused_;
  bool again_ = false;
};

}  // namespace cas
