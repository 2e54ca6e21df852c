#include "platform/cas/documents.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "platform/cas/pcx.h"

namespace cas {

bool IsPcxDocument(const JobFile& file) {
  std::string ext = file.hostPath.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
  return file.fileType == 1 || ext == ".PCX";
}

std::vector<std::int32_t> TextPageBytes(const std::vector<std::uint8_t>& text, int linesPerPage) {
  std::vector<std::int32_t> pages;
  std::int32_t bytes = 0;
  int lines = 0;
  auto endPage = [&] {
    pages.push_back(bytes);
    bytes = 0;
    lines = 0;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint8_t c = text[i];
    if (c == 0x1A) break;  // DOS end of file
    if (c == '\f') {
      endPage();
      continue;
    }
    ++bytes;
    if (c == '\n' && ++lines == linesPerPage && i + 1 < text.size()) endPage();
  }
  if (bytes > 0 || pages.empty()) pages.push_back(bytes);
  return pages;
}

DocumentPages PaginateDocuments(const std::vector<JobFile>& files, int linesPerPage) {
  DocumentPages result;
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::ifstream in(files[i].hostPath, std::ios::binary);
    if (!in) {
      result.code = kFileNotFound;
      return result;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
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

}  // namespace cas
