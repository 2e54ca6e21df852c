#include "platform/cas/t30/t30_pages.h"

#define SPANDSP_EXPOSE_INTERNAL_STRUCTURES
#include <spandsp.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <tiffio.h>

#include "platform/cas/pages/fax_tiff.h"
#include "platform/cas/pages/page_length.h"

namespace cas {

namespace {

// The feeds whose stand-ins are in use, by file name. libtiff's tag
// extender is the one hook every TIFF open passes through.
std::mutex& FeedsMutex() {
  static std::mutex mutex;
  return mutex;
}
std::map<std::string, PageFeed*>& Feeds() {
  static std::map<std::string, PageFeed*> feeds;
  return feeds;
}
TIFFExtendProc previousExtender = nullptr;

void Extend(TIFF* tiff) {
  PageFeedOpened(TIFFFileName(tiff));
  if (previousExtender) previousExtender(tiff);
}

}  // namespace

void PageFeedOpened(const char* name) {
  std::lock_guard lock(FeedsMutex());
  const auto it = Feeds().find(name);
  if (it != Feeds().end()) it->second->Attach();
}

PageFeed::PageFeed(int pages, Draw draw, std::optional<PageHeader> header, const TextFont* font)
    : pages_(pages), draw_(std::move(draw)), header_(std::move(header)), font_(font) {
  static std::once_flag installed;
  std::call_once(installed, [] { previousExtender = TIFFSetTagExtender(Extend); });
}

PageFeed::~PageFeed() {
  std::lock_guard lock(FeedsMutex());
  if (!standIn_.empty()) Feeds().erase(standIn_);
}

bool PageFeed::Use(t30_state_t* t30, const std::filesystem::path& standIn, int first) {
  if (pages_ < 1 || first < 0 || first >= pages_) return false;
  // T.4 opens the stand-in at the first page to be sent.
  if (!WriteFaxTiff(standIn, std::vector<Bitmap>(static_cast<std::size_t>(first) + 1, Bitmap(kFaxWidth, 1)))) return false;
  t30_ = t30;
  {
    std::lock_guard lock(FeedsMutex());
    if (!standIn_.empty()) Feeds().erase(standIn_);
    standIn_ = standIn.string();
    Feeds()[standIn_] = this;
  }
  t30_set_tx_file(t30, standIn_.c_str(), first, pages_ - 1);
  return true;
}

void PageFeed::Attach() {
  if (t30_) t4_tx_set_row_read_handler(&t30_->t4.tx, &PageFeed::ReadRow, this);
}

std::int32_t PageFeed::PageBytes() const {
  if (!t30_) return 0;
  return t30_->t4.tx.image_size;
}

std::int32_t PageFeed::PageBytesSent() const {
  if (!t30_) return 0;
  std::int32_t sent = std::min(t30_->t4.tx.t4_t6_tx.bit_ptr, t30_->t4.tx.image_size);
  // With error correction a block of the page is coded into frames before
  // any goes out: its frames still to send are not on the line yet.
  if (t30_->error_correcting_mode)
    for (int i = std::max(t30_->ecm_current_tx_frame, 0); i < t30_->ecm_frames && i < 256; ++i)
      sent -= std::max<std::int32_t>(t30_->ecm_len[i], 0);
  return std::max<std::int32_t>(sent, 0);
}

int PageFeed::ReadRow(void* user, std::uint8_t buf[], std::size_t len) {
  return static_cast<PageFeed*>(user)->NextRow(buf, len);
}

int PageFeed::NextRow(std::uint8_t buf[], std::size_t len) {
  if (!page_) {
    // T.4 asks for the rows of a new page: draw it now.
    const int index = t30_->t4.tx.current_page;
    page_ = draw_(index);
    if (!page_) {
      failed_ = true;
      return -1;
    }
    ++drawn_;
    if (header_) page_ = UnderHeader(PageHeaderBand(*header_, index + 1, pages_, font_), *page_);
    row_ = 0;
  }
  if (row_ >= page_->Height()) {
    page_.reset();  // coded: only T.4's copy of it stays
    return 0;
  }
  const auto bits = page_->Row(row_);
  std::memset(buf, 0, len);
  std::memcpy(buf, bits.data(), std::min(len, bits.size()));
  ++row_;
  return static_cast<int>(len);
}

void PageCatch::Attach(t30_state_t* t30) {
  t4_rx_set_row_write_handler(&t30->t4.rx, &PageCatch::WriteRow, this);
  t30_ = t30;
}

namespace {

// A page sent again after a refusal has most of its inked rows as before,
// where a page of other text shares few but its blank ones.
bool SamePage(const std::vector<std::vector<std::uint8_t>>& before, const std::vector<std::vector<std::uint8_t>>& now) {
  int inked = 0, alike = 0;
  for (std::size_t y = 0; y < now.size(); ++y) {
    if (std::all_of(now[y].begin(), now[y].end(), [](std::uint8_t b) { return b == 0; })) continue;
    ++inked;
    alike += y < before.size() && before[y] == now[y];
  }
  return inked == 0 ? before.size() == now.size() : alike * 2 >= inked;
}

}  // namespace

bool PageCatch::Refuse(Rows rows) {
  const bool same = refused_ && SamePage(*refused_, rows);
  refused_ = std::move(rows);
  return same;
}

int PageCatch::WriteRow(void* user, const std::uint8_t buf[], std::size_t len) {
  auto* self = static_cast<PageCatch*>(user);
  if (len > 0) {
    self->rows_.emplace_back(buf, buf + len);
    return 0;
  }
  // The end of the page.
  self->again_ = self->refused_ && SamePage(*self->refused_, self->rows_);
  self->refused_.reset();
  const int width = self->rows_.empty() ? kFaxWidth : static_cast<int>(self->rows_.front().size() * 8);
  Bitmap page(width, static_cast<int>(self->rows_.size()));
  for (int y = 0; y < page.Height(); ++y) {
    const std::vector<std::uint8_t>& row = self->rows_[static_cast<std::size_t>(y)];
    for (int x = 0; x < width; ++x)
      if (row[static_cast<std::size_t>(x / 8)] & (0x80 >> (x % 8))) page.SetBlack(x, y);
  }
  self->rows_.clear();
  const int yRes = self->t30_ ? self->t30_->t4.rx.y_resolution : T4_Y_RESOLUTION_FINE;
  self->deliver_(std::move(page), yRes >= T4_Y_RESOLUTION_FINE ? 196 : 98);
  return 0;
}

void AllowPageResend(t30_state_t* t30) { t30->retransmit_capable = 1; }

int PageRowsSoFar(t30_state_t* t30) {
  t4_stats_t stats;
  t4_rx_get_transfer_statistics(&t30->t4.rx, &stats);
  return stats.length;
}

// spandsp's copy quality test: a page with 15% of its rows spoilt, or none
// at all, is asked for again.
bool PageWillBeRefused(t30_state_t* t30) {
  t4_stats_t stats;
  t4_rx_get_transfer_statistics(&t30->t4.rx, &stats);
  return stats.bad_rows * 20 >= stats.length * 3;
}

std::vector<std::vector<std::uint8_t>> PageRows(t30_state_t* t30) {
  const t4_rx_state_t& rx = t30->t4.rx;
  std::vector<std::vector<std::uint8_t>> rows;
  if (rx.bytes_per_row <= 0 || !rx.image_buffer) return rows;
  for (int at = 0; at + rx.bytes_per_row <= rx.image_size; at += rx.bytes_per_row)
    rows.emplace_back(rx.image_buffer + at, rx.image_buffer + at + rx.bytes_per_row);
  return rows;
}

void SpoilPage(t30_state_t* t30) {
  t4_stats_t stats;
  t4_rx_get_transfer_statistics(&t30->t4.rx, &stats);
  t30->t4.rx.t4_t6_rx.bad_rows = stats.length;
}

}  // namespace cas
