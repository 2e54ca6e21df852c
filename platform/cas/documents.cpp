/*
 * Turns the files of a job into fax pages. A PCX file is one page; any other file is text, cut by
 * SplitText at form feeds and full pages. PaginateDocuments gives only page sizes in bytes, while
 * RenderDocuments makes a plan with PlanDocuments and draws it page by page with DrawPlannedPage.
 * Both ways stop at the first bad file with its code, and both rely on the same split, so their
 * page numbers agree for the same files and linesPerPage.
 */
#include "platform/cas/documents.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <cctype>
#include <fstream>
#include <iterator>

#include "platform/cas/pcx.h"
#include "platform/cas/text_page.h"

namespace cas {

bool IsPcxDocument(const JobFile& file) {
  std::string ext = file.hostPath.extension().string();
  // Upper case makes scan.pcx match; fileType 1 counts whatever the name.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
  return file.fileType == 1 || ext == ".PCX";
}

std::vector<TextPage> SplitText(const std::vector<std::uint8_t>& text, int linesPerPage) {
  // Starting with one page means that an empty text still gives a page.
  std::vector<TextPage> pages(1);
  std::string line;
  bool pendingLine = false;  // characters since the last line end
  auto endLine = [&] {
    pages.back().lines.push_back(line);
    line.clear();
    pendingLine = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint8_t c = text[i];
    if (c == 0x1A) break;  // DOS end of file
    if (c == '\f') {
      if (pendingLine) endLine();
      pages.emplace_back();
      continue;
    }
    // Counts line ends too, but neither form feeds nor the 0x1A: ab CR LF cd gives 6 bytes and 2
    // lines.
    ++pages.back().bytes;
    if (c == '\r') continue;
    if (c != '\n') {
      line.push_back(static_cast<char>(c));
      pendingLine = true;
      continue;
    }
    endLine();
    // A full page opens the next one only when text follows. With linesPerPage 2, three lines give
    // pages of 2 and 1; with 0 no page ever fills.
    if (static_cast<int>(pages.back().lines.size()) == linesPerPage && i + 1 < text.size()) pages.emplace_back();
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
  // An empty file gives an empty vector, which is not the nullopt of a file that cannot be opened.
  return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

DocumentPages PaginateDocuments(const std::vector<JobFile>& files, int linesPerPage) {
  DocumentPages result;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::optional<std::vector<std::uint8_t>> read = ReadDocument(files[i]);
    if (!read) {
      result.code = kFileNotFound;
      return result;
    }
    const std::vector<std::uint8_t>& bytes = *read;
    const int index = static_cast<int>(i);
    if (IsPcxDocument(files[i])) {
      if (!PcxHeaderValid(bytes)) {
        result.code = kBadPcxHeader;
        return result;
      }
      result.pages.push_back({index, static_cast<std::int32_t>(bytes.size())});
      continue;
    }
    for (std::int32_t pageBytes : TextPageBytes(bytes, linesPerPage)) result.pages.push_back({index, pageBytes});
  }
  return result;
}

namespace {

// A page of another width or resolution, brought to a fine fax page.
Bitmap FaxSized(const Bitmap& image, bool fine) {
  // A page that is not fine has each row drawn twice: 100 rows become 200, and page rows 0 and 1
  // both come from image row 0. A narrow image is centred, a wide one loses its right side, and
  // rows beyond kFineRows are cut.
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
  // A vDpi of 200 keeps its rows, one of 100 has them doubled.
  return FaxSized(*image, h.vDpi >= 150);
}

}  // namespace

DocumentPlan PlanDocuments(const std::vector<JobFile>& files, int linesPerPage) {
  DocumentPlan plan;
  plan.files = files;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::optional<std::vector<std::uint8_t>> read = ReadDocument(files[i]);
    if (!read) {
      plan.code = kFileNotFound;
      return plan;
    }
    const int index = static_cast<int>(i);
    if (IsPcxDocument(files[i])) {
      if (!PcxHeaderValid(*read)) {
        plan.code = kBadPcxHeader;
        return plan;
      }
      // No lines are kept for it: DrawPlannedPage reads the PCX file again, so it must still be
      // there then.
      plan.pages.push_back({index, {}});
      continue;
    }
    for (TextPage& text : SplitText(*read, linesPerPage)) plan.pages.push_back({index, std::move(text.lines)});
  }
  return plan;
}

std::optional<Bitmap> DrawPlannedPage(const DocumentPlan& plan, int index, int linesPerPage, const TextFont* font) {
  if (index < 0 || index >= static_cast<int>(plan.pages.size())) return std::nullopt;
  const PlannedPage& page = plan.pages[static_cast<std::size_t>(index)];
  const JobFile& file = plan.files[static_cast<std::size_t>(page.fileIndex)];
  // linesPerPage should be the one the plan was made with, since the lines were cut by it.
  if (!IsPcxDocument(file)) return RenderTextPage(page.lines, linesPerPage, font);
  const std::optional<std::vector<std::uint8_t>> read = ReadDocument(file);
  if (!read) return std::nullopt;
  return PcxPage(*read);
}

RenderedPages RenderDocuments(const std::vector<JobFile>& files, int linesPerPage,
                              const std::filesystem::path& fontFile) {
  RenderedPages result;
  const DocumentPlan plan = PlanDocuments(files, linesPerPage);
  if (plan.code != kOk) {
    result.code = plan.code;
    return result;
  }
  // Made once and lent to each page as a plain pointer; it must outlive the loop.
  const std::unique_ptr<TextFont> font = PageFont(fontFile, linesPerPage);
  for (int i = 0; i < static_cast<int>(plan.pages.size()); ++i) {
    std::optional<Bitmap> page = DrawPlannedPage(plan, i, linesPerPage, font.get());
    if (!page) {
      result.code = kBadPcxHeader;
      return result;
    }
    result.pages.push_back(std::move(*page));
    result.fileOfPage.push_back(plan.pages[static_cast<std::size_t>(i)].fileIndex);
  }
  return result;
}

}  // namespace cas
