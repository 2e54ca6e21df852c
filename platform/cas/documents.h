#pragma once
// The pages a send task's documents make: a text file in pages of so many
// lines (a form feed also starts a page), a PCX file as one page.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/cas/codes.h"
#include "platform/cas/engine.h"

namespace cas {

struct Page {
  int fileIndex = 0;
  std::int32_t bytes = 0;  // what the line carries for the page
};

struct DocumentPages {
  Code code = kOk;         // kFileNotFound, kBadPcxHeader when a document cannot be sent
  std::vector<Page> pages;
};

bool IsPcxDocument(const JobFile& file);
std::vector<std::int32_t> TextPageBytes(const std::vector<std::uint8_t>& text, int linesPerPage);
DocumentPages PaginateDocuments(const std::vector<JobFile>& files, int linesPerPage);

}  // namespace cas
