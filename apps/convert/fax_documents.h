#pragma once
// Fax pages written as the monitor takes a document: the page files (.PCX
// pictures, .PAG text) in its page-file directory and the 91-byte page
// list in the FAX folder, under names no other send uses.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "apps/convert/fax_page.h"

namespace convert {

// A page list holds ten pages.
inline constexpr std::size_t kPagesPerFax = 10;

struct FaxFolders {
  std::filesystem::path pages;      // host folder of the monitor's page-file directory
  std::filesystem::path documents;  // host folder of RIXO's FAX directory
};

struct WrittenFax {
  std::string documentName;  // as handed over: the page list's name without ".FAX"
  std::vector<std::filesystem::path> files;  // the pages, then the page list
};

struct FaxWrite {
  std::optional<WrittenFax> fax;
  std::string error;  // when nothing was written
};

// At most kPagesPerFax pages. Every file is on disk (flushed) when this
// returns; on failure nothing written is left behind.
FaxWrite WriteFax(std::span<const FaxPage> pages, const FaxFolders& folders);
void RemoveFax(const WrittenFax& fax);

// The pages in faxes of at most kPagesPerFax pages each, in order.
std::vector<std::span<const FaxPage>> SplitIntoFaxes(std::span<const FaxPage> pages);

}  // namespace convert
