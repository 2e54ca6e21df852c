#include "platform/cas/pages/documents.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <cctype>
#include <fstream>
#include <iterator>

#include "platform/cas/pages/parallel.h"
#include "platform/cas/pages/pcx.h"
#include "platform/cas/pages/text_page.h"
#include "platform/text/upper_case.h"

namespace cas {

bool IsPcxDocument(const JobFile& file) {
  const std::string ext = text::UpperCase(file.hostPath.extension().string());
  return file.fileType == 1 || ext == ".PCX";
}

namespace {

// Text cut into pages as it is read, a block at a time: each page is handed
// on once the next one starts, so a long text never lies in memory whole.
// A line longer than the page is wide goes on in the next page line, which
// counts towards the page's lines like any other. Every page starts with
// nothing of a line pending, so the bytes of one page split again on their
// own make that page.
template <class OnPage>
class TextSplitter {
 public:
  TextSplitter(int linesPerPage, OnPage onPage) : linesPerPage_(linesPerPage), onPage_(std::move(onPage)) {}

  // False once the DOS end of file was met: nothing after it counts.
  bool Feed(const std::uint8_t* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size && !ended_; ++i, ++at_) Take(bytes[i]);
    return !ended_;
  }
  void Finish() {
    if (pendingLine_) EndLine();
    page_.end = at_;
    // A form feed or a full page at the very end starts no page of its own.
    onPage_(page_);
  }

 private:
  void Take(std::uint8_t c) {
    if (c == 0x1A) {
      ended_ = true;
      return;
    }
    if (breakPending_) StartPage();
    if (c == '\f') {
      if (pendingLine_) EndLine();
      breakPending_ = true;
      return;
    }
    if (c != '\r' && c != '\n' && column_ >= kFontColumns) {
      EndLine();
      if (PageFull()) StartPage();
    }
    ++page_.bytes;
    if (c == '\r') return;
    if (c != '\n') {
      line_.push_back(static_cast<char>(c));
      column_ = c == '\t' ? std::min((column_ / 8 + 1) * 8, kFontColumns) : column_ + 1;
      pendingLine_ = true;
      return;
    }
    EndLine();
    if (PageFull()) breakPending_ = true;
  }
  void EndLine() {
    page_.lines.push_back(std::move(line_));
    line_.clear();
    column_ = 0;
    pendingLine_ = false;
  }
  bool PageFull() const { return static_cast<int>(page_.lines.size()) == linesPerPage_; }
  void StartPage() {
    page_.end = at_;
    onPage_(page_);
    page_ = TextPage{};
    page_.start = at_;
    breakPending_ = false;
  }

  int linesPerPage_;
  OnPage onPage_;
  TextPage page_;
  std::string line_;
  int column_ = 0;             // where the next character of the line stands
  bool pendingLine_ = false;   // characters since the last line end
  bool breakPending_ = false;  // the next character starts a page
  bool ended_ = false;
  std::size_t at_ = 0;         // offset of the next byte
};

template <class OnPage>
void SplitBytes(const std::uint8_t* bytes, std::size_t size, int linesPerPage, OnPage onPage) {
  TextSplitter splitter(linesPerPage, std::move(onPage));
  splitter.Feed(bytes, size);
  splitter.Finish();
}

}  // namespace

std::vector<TextPage> SplitText(const std::vector<std::uint8_t>& text, int linesPerPage) {
  std::vector<TextPage> pages;
  SplitBytes(text.data(), text.size(), linesPerPage, [&](TextPage& page) { pages.push_back(std::move(page)); });
  return pages;
}

std::vector<std::int32_t> TextPageBytes(const std::vector<std::uint8_t>& text, int linesPerPage) {
  std::vector<std::int32_t> bytes;
  for (const TextPage& page : SplitText(text, linesPerPage)) bytes.push_back(page.bytes);
  return bytes;
}

namespace {

std::optional<std::vector<std::uint8_t>> ReadDocument(const JobFile& file) {
  std::ifstream in(file.hostPath, std::ios::binary);
  if (!in) return std::nullopt;
  // A picture is one page: no more of it is read than a page can use.
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file.hostPath, ec);
  std::vector<std::uint8_t> bytes(ec ? kPcxMostFileBytes : std::min<std::uintmax_t>(size, kPcxMostFileBytes));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

// A text file's pages, handed to onPage as the file is read; false when it
// cannot be opened.
template <class OnPage>
bool ReadTextPages(const std::filesystem::path& file, int linesPerPage, OnPage onPage) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  TextSplitter splitter(linesPerPage, std::move(onPage));
  std::vector<char> block(64 * 1024);
  while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
    if (!splitter.Feed(reinterpret_cast<const std::uint8_t*>(block.data()), static_cast<std::size_t>(in.gcount())))
      break;
  splitter.Finish();
  return true;
}

// Each document read in turn: a PCX file handed to onPicture whole (false
// when it makes no page), a text file to onTextPage a page at a time. The
// first that cannot be read or used ends the walk with its code.
template <class OnPicture, class OnTextPage>
Code ForEachDocument(const std::vector<JobFile>& files, int linesPerPage, OnPicture onPicture, OnTextPage onTextPage) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    const int index = static_cast<int>(i);
    if (!IsPcxDocument(files[i])) {
      if (!ReadTextPages(files[i].hostPath, linesPerPage, [&](TextPage& page) { onTextPage(index, page); }))
        return kFileNotFound;
      continue;
    }
    const std::optional<std::vector<std::uint8_t>> read = ReadDocument(files[i]);
    if (!read) return kFileNotFound;
    if (!onPicture(index, *read)) return kBadPcxHeader;
  }
  return kOk;
}

// The lines of a planned text page, read again from its file: what is there
// now of the page's bytes.
std::vector<std::string> PlannedLines(const JobFile& file, const PlannedPage& page, int linesPerPage) {
  std::ifstream in(file.hostPath, std::ios::binary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(page.end - page.start));
  in.seekg(static_cast<std::streamoff>(page.start));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(in ? bytes.size() : static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  std::vector<std::string> lines;
  bool first = true;
  SplitBytes(bytes.data(), bytes.size(), linesPerPage, [&](TextPage& split) {
    if (first) lines = std::move(split.lines);
    first = false;
  });
  return lines;
}

// A PCX page longer than a fax page goes on several, each with its share
// of the file's bytes.
std::vector<RowSpan> PcxPieces(const std::vector<std::uint8_t>& bytes) {
  PcxHeader h;
  std::memcpy(&h, bytes.data(), sizeof h);
  const bool fine = h.vDpi >= 150;
  std::vector<RowSpan> pieces = PagePieces(h.yMax - h.yMin + 1, fine);
  if (!fine)
    for (RowSpan& piece : pieces) piece = {piece.first * 2, piece.count * 2};
  return pieces;
}

}  // namespace

DocumentPages PaginateDocuments(const std::vector<JobFile>& files, int linesPerPage) {
  DocumentPages result;
  result.code = ForEachDocument(
      files, linesPerPage,
      [&](int index, const std::vector<std::uint8_t>& bytes) {
        if (!PcxHeaderValid(bytes)) return false;
        const std::vector<RowSpan> pieces = PcxPieces(bytes);
        const auto size = static_cast<std::int32_t>(bytes.size());
        const auto n = static_cast<std::int32_t>(pieces.size());
        for (std::int32_t i = 0; i < n; ++i) result.pages.push_back({index, size / n + (i == n - 1 ? size % n : 0)});
        return true;
      },
      [&](int index, const TextPage& page) { result.pages.push_back({index, page.bytes}); });
  return result;
}

namespace {

// A page of another width or resolution, brought to fine rows across a fax
// page, as long as it is.
Bitmap FaxSized(const Bitmap& image, bool fine) {
  const int rowsPerRow = fine ? 1 : 2;
  Bitmap page(kFaxWidth, image.Height() * rowsPerRow);
  const int left = image.Width() < kFaxWidth ? (kFaxWidth - image.Width()) / 2 : 0;
  for (int y = 0; y < page.Height(); ++y)
    for (int x = 0; x < std::min(image.Width(), kFaxWidth); ++x)
      if (image.Black(x, y / rowsPerRow)) page.SetBlack(left + x, y);
  return page;
}

std::optional<Bitmap> PcxPage(const std::vector<std::uint8_t>& bytes) {
  std::optional<Bitmap> image = DecodePcx(bytes);
  if (!image) return std::nullopt;
  PcxHeader h;
  std::memcpy(&h, bytes.data(), sizeof h);
  return FaxSized(*image, h.vDpi >= 150);
}

}  // namespace

DocumentPlan PlanDocuments(const std::vector<JobFile>& files, int linesPerPage) {
  DocumentPlan plan;
  plan.files = files;
  plan.code = ForEachDocument(
      files, linesPerPage,
      [&](int index, const std::vector<std::uint8_t>& bytes) {
        if (!PcxHeaderValid(bytes)) return false;
        for (const RowSpan& piece : PcxPieces(bytes)) plan.pages.push_back({index, 0, 0, piece});
        return true;
      },
      [&](int index, const TextPage& page) { plan.pages.push_back({index, page.start, page.end, {}}); });
  return plan;
}

std::optional<Bitmap> DrawPlannedPage(const DocumentPlan& plan, int index, int linesPerPage, const TextFont* font) {
  if (index < 0 || index >= static_cast<int>(plan.pages.size())) return std::nullopt;
  const PlannedPage& page = plan.pages[static_cast<std::size_t>(index)];
  const JobFile& file = plan.files[static_cast<std::size_t>(page.fileIndex)];
  if (!IsPcxDocument(file)) return RenderTextPage(PlannedLines(file, page, linesPerPage), linesPerPage, font);
  const std::optional<std::vector<std::uint8_t>> read = ReadDocument(file);
  if (!read) return std::nullopt;
  std::optional<Bitmap> whole = PcxPage(*read);
  if (!whole || whole->Height() == page.rows.count) return whole;
  return RowsOf(*whole, page.rows);
}

std::unique_ptr<PageChanges> PlannedPageChanges(const DocumentPlan& plan, int index, int linesPerPage,
                                                const TextFont* font) {
  if (font && index >= 0 && index < static_cast<int>(plan.pages.size())) {
    const PlannedPage& page = plan.pages[static_cast<std::size_t>(index)];
    const JobFile& file = plan.files[static_cast<std::size_t>(page.fileIndex)];
    if (!IsPcxDocument(file))
      if (std::unique_ptr<PageChanges> known = TextPageChanges(PlannedLines(file, page, linesPerPage), linesPerPage, *font))
        return known;
  }
  std::optional<Bitmap> drawn = DrawPlannedPage(plan, index, linesPerPage, font);
  if (!drawn) return nullptr;
  return std::make_unique<BitmapChanges>(std::move(*drawn));
}

RenderedPages RenderDocuments(const std::vector<JobFile>& files, int linesPerPage,
                              const std::filesystem::path& fontFile) {
  RenderedPages result;
  const std::unique_ptr<TextFont> font = PageFont(fontFile, linesPerPage);
  std::vector<TextPage> texts;        // the text pages, set once all are known
  std::vector<std::size_t> textSlot;  // where each goes among the pages
  result.code = ForEachDocument(
      files, linesPerPage,
      [&](int index, const std::vector<std::uint8_t>& bytes) {
        std::optional<Bitmap> page = PcxPage(bytes);
        if (!page) return false;
        for (const RowSpan& piece : PcxPieces(bytes)) {
          result.pages.push_back(RowsOf(*page, piece));
          result.fileOfPage.push_back(index);
        }
        return true;
      },
      [&](int index, TextPage& page) {
        textSlot.push_back(result.pages.size());
        texts.push_back(std::move(page));
        result.pages.emplace_back(0, 0);
        result.fileOfPage.push_back(index);
      });
  if (result.code != kOk) return result;
  ForEachInParallel(texts.size(), [&](std::size_t n) {
    result.pages[textSlot[n]] = RenderTextPage(texts[n].lines, linesPerPage, font.get());
  });
  return result;
}

}  // namespace cas
