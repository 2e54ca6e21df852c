#include "platform/cas/t30/t30_pages.h"

#include <spandsp.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <tiffio.h>

#include "platform/cas/pages/fax_tiff.h"
#include "platform/cas/t30/t30_internals.h"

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

PageFeed::~PageFeed() {
  std::lock_guard lock(FeedsMutex());
  if (!standIn_.empty()) Feeds().erase(standIn_);
}

bool PageFeed::Use(t30_state_t* t30, const std::filesystem::path& standIn, int first) {
  const int pages = Pages();
  if (pages < 1 || first < 0 || first >= pages) return false;
  static std::once_flag installed;
  std::call_once(installed, [] { previousExtender = TIFFSetTagExtender(Extend); });
  // T.4 opens the stand-in at the first page to be sent.
  if (!WriteFaxTiff(standIn, std::vector<Bitmap>(static_cast<std::size_t>(first) + 1, Bitmap(kFaxWidth, 1)))) return false;
  t30_ = t30;
  {
    std::lock_guard lock(FeedsMutex());
    if (!standIn_.empty()) Feeds().erase(standIn_);
    standIn_ = standIn.string();
    Feeds()[standIn_] = this;
  }
  t30_set_tx_file(t30, standIn_.c_str(), first, pages - 1);
  return true;
}

void PageFeed::Attach() {
  if (t30_) t30_internals::ReadRowsFrom(t30_, &PageFeed::ReadRow, this);
}

std::int32_t PageFeed::PageBytes() const { return t30_ ? t30_internals::PageBytes(t30_) : 0; }

std::int32_t PageFeed::PageBytesSent() const { return t30_ ? t30_internals::PageBytesSent(t30_) : 0; }

int PageFeed::ReadRow(void* user, std::uint8_t buf[], std::size_t len) {
  return static_cast<PageFeed*>(user)->NextRow(buf, len);
}

int PageFeed::NextRow(std::uint8_t buf[], std::size_t len) {
  if (!page_) {
    // T.4 asks for the rows of a new page: draw it now.
    page_ = pages_.Draw(t30_internals::CodingPage(t30_));
    if (!page_) {
      failed_ = true;
      return -1;
    }
    ++drawn_;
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
  t30_internals::WriteRowsTo(t30, &PageCatch::WriteRow, this);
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
  const bool fine = !self->t30_ || t30_internals::ReceivingFine(self->t30_);
  self->deliver_(std::move(page), fine ? 196 : 98);
  return 0;
}

}  // namespace cas
