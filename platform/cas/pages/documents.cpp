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

namespace cas {

bool IsPcxDocument(const JobFile& file) {
  std::string ext = file.hostPath.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
  return file.fileType == 1 || ext == ".PCX";
}

// A line longer than the page is wide goes on in the next page line, which
// counts towards the page's lines like any other.
std::vector<TextPage> SplitText(const std::vector<std::uint8_t>& text, int linesPerPage) {
  std::vector<TextPage> pages(1);
  std::string line;
  int column = 0;            // where the next character of the line stands
  bool pendingLine = false;  // characters since the last line end
  auto endLine = [&] {
    pages.back().lines.push_back(line);
    line.clear();
    column = 0;
    pendingLine = false;
  };
  auto pageFull = [&] { return static_cast<int>(pages.back().lines.size()) == linesPerPage; };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint8_t c = text[i];
    if (c == 0x1A) break;  // DOS end of file
    if (c == '\f') {
      if (pendingLine) endLine();
      pages.emplace_back();
      continue;
    }
    if (c != '\r' && c != '\n' && column >= kFontColumns) {
      endLine();
      if (pageFull()) pages.emplace_back();
    }
    ++pages.back().bytes;
    if (c == '\r') continue;
    if (c != '\n') {
      line.push_back(static_cast<char>(c));
      column = c == '\t' ? std::min((column / 8 + 1) * 8, kFontColumns) : column + 1;
      pendingLine = true;
      continue;
    }
    endLine();
    if (pageFull() && i + 1 < text.size()) pages.emplace_back();
  }
  if (pendingLine) endLine();
  // A form feed at the very end starts no page of its own.
  if (pages.size() > 1 && pages.back().bytes == 0 && pages.back().lines.empty()) pages.pop_back();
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
  if (!IsPcxDocument(file)) return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), {}};
  // A picture is one page: no more of it is read than a page can use.
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file.hostPath, ec);
  std::vector<std::uint8_t> bytes(ec ? kPcxMostFileBytes : std::min<std::uintmax_t>(size, kPcxMostFileBytes));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

// Each document read in turn: a PCX file handed to onPicture whole (false
// when it makes no page), a text file to onTextPage a page at a time. The
// first that cannot be read or used ends the walk with its code.
template <class OnPicture, class OnTextPage>
Code ForEachDocument(const std::vector<JobFile>& files, int linesPerPage, OnPicture onPicture, OnTextPage onTextPage) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::optional<std::vector<std::uint8_t>> read = ReadDocument(files[i]);
    if (!read) return kFileNotFound;
    const int index = static_cast<int>(i);
    if (IsPcxDocument(files[i])) {
      if (!onPicture(index, *read)) return kBadPcxHeader;
      continue;
    }
    for (TextPage& page : SplitText(*read, linesPerPage)) onTextPage(index, page);
  }
  return kOk;
}

}  // namespace

DocumentPages PaginateDocuments(const std::vector<JobFile>& files, int linesPerPage) {
  DocumentPages result;
  result.code = ForEachDocument(
      files, linesPerPage,
      [&](int index, const std::vector<std::uint8_t>& bytes) {
        if (!PcxHeaderValid(bytes)) return false;
        result.pages.push_back({index, static_cast<std::int32_t>(bytes.size())});
        return true;
      },
      [&](int index, const TextPage& page) { result.pages.push_back({index, page.bytes}); });
  return result;
}

namespace {

// A page of another width or resolution, brought to a fine fax page.
Bitmap FaxSized(const Bitmap& image, bool fine) {
  const int rowsPerRow = fine ? 1 : 2;
  Bitmap page(kFaxWidth, std::min(image.Height() * rowsPerRow, kFineRows));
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
        plan.pages.push_back({index, {}});
        return true;
      },
      [&](int index, TextPage& page) { plan.pages.push_back({index, std::move(page.lines)}); });
  return plan;
}

std::optional<Bitmap> DrawPlannedPage(const DocumentPlan& plan, int index, int linesPerPage, const TextFont* font) {
  if (index < 0 || index >= static_cast<int>(plan.pages.size())) return std::nullopt;
  const PlannedPage& page = plan.pages[static_cast<std::size_t>(index)];
  const JobFile& file = plan.files[static_cast<std::size_t>(page.fileIndex)];
  if (!IsPcxDocument(file)) return RenderTextPage(page.lines, linesPerPage, font);
  const std::optional<std::vector<std::uint8_t>> read = ReadDocument(file);
  if (!read) return std::nullopt;
  return PcxPage(*read);
}

std::unique_ptr<PageChanges> PlannedPageChanges(const DocumentPlan& plan, int index, int linesPerPage,
                                                const TextFont* font) {
  if (font && index >= 0 && index < static_cast<int>(plan.pages.size())) {
    const PlannedPage& page = plan.pages[static_cast<std::size_t>(index)];
    if (!IsPcxDocument(plan.files[static_cast<std::size_t>(page.fileIndex)]))
      if (std::unique_ptr<PageChanges> known = TextPageChanges(page.lines, linesPerPage, *font)) return known;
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
        result.pages.push_back(std::move(*page));
        result.fileOfPage.push_back(index);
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
