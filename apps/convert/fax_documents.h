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
  std::size_t pages = 0;
};

// Pages written as they come, ten to a fax, each fax under a name of its
// own, so that a long document never lies in memory whole. What has not
// been kept is removed when the writer goes.
class FaxWriter {
 public:
  explicit FaxWriter(FaxFolders folders) : folders_(std::move(folders)) {}
  ~FaxWriter();
  FaxWriter(const FaxWriter&) = delete;
  FaxWriter& operator=(const FaxWriter&) = delete;

  // False, with Error(), when the page cannot be written.
  bool Add(const FaxPage& page);
  // Every page and page list on disk, flushed; false with Error().
  bool Finish();
  // The faxes stay when the writer goes; the caller removes any it gives up.
  std::vector<WrittenFax> Keep();
  const std::string& Error() const { return error_; }

 private:
  bool StartFax();
  bool CloseFax();
  bool FlushPending();

  FaxFolders folders_;
  std::vector<WrittenFax> faxes_;
  int list_ = -1;              // the page list being filled, claimed under its name
  std::vector<int> unflushed_;  // written, not yet on disk
  std::string error_;
  bool kept_ = false;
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
