#pragma once
// Fax pages written as the monitor takes a document: the page files (.PCX
// pictures, .PAG text) in its page-file directory and the 91-byte page
// list in the FAX folder, under names no other send uses.
#include <filesystem>
#include <optional>
#include <set>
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

// Pages that several faxes share (one document to several destinations):
// written once under a name of their own, without a page list.
struct SharedPages {
  std::vector<std::string> baseNames;        // as page lists name them
  std::vector<std::filesystem::path> files;
  std::string stem;                          // their names' common start
};
struct SharedPagesWrite {
  std::optional<SharedPages> pages;
  std::string error;
};
SharedPagesWrite WriteSharedPages(std::span<const FaxPage> pages, const FaxFolders& folders);
void RemoveSharedPages(const SharedPages& pages);

// A fax of its own pages (a destination's cover sheet) followed by shared
// ones; at most kPagesPerFax in all. Its files are its own pages and its
// page list.
FaxWrite WriteFax(std::span<const FaxPage> own, const SharedPages& shared, const FaxFolders& folders);

// The page list of pages that only one fax names, under the pages' own
// stem, as a fax of its own pages is named.
FaxWrite WriteFaxOf(const SharedPages& pages, const FaxFolders& folders);

// Pages written as they come, in groups of at most kPagesPerFax (each
// group the pages of one fax, named by page lists written afterwards), so
// that a long document never lies in memory whole. Their bytes are on the
// way to the disk at once and flushed in Finish(); what has not been kept
// is removed when the writer goes.
class PageFileWriter {
 public:
  explicit PageFileWriter(FaxFolders folders) : folders_(std::move(folders)) {}
  ~PageFileWriter();
  PageFileWriter(const PageFileWriter&) = delete;
  PageFileWriter& operator=(const PageFileWriter&) = delete;

  // The next page begins a group of its own.
  void EndGroup() { groupOpen_ = false; }
  // False, with Error(), when the page cannot be written.
  bool Add(const FaxPage& page);
  // Every page on disk, flushed; false with Error().
  bool Finish();
  std::size_t Pages() const { return pages_; }
  const std::vector<SharedPages>& Groups() const { return groups_; }
  // The pages stay when the writer goes; the caller removes any it gives up.
  std::vector<SharedPages> Keep();
  const std::string& Error() const { return error_; }

 private:
  bool StartGroup(const FaxPage& first, int& fd);

  FaxFolders folders_;
  std::set<std::string> taken_;  // names in the folders, looked up once and again after a clash
  std::vector<SharedPages> groups_;
  std::vector<int> unflushed_;  // written, not yet on disk
  std::size_t pages_ = 0;
  bool groupOpen_ = false;
  bool kept_ = false;
  std::string error_;
};

// Every page list written here is marked as rixo send's: a file of its
// name in the FAX folder's "rixo-send" folder, which DOS programs cannot
// see. Only a marked page list and its pages are ever released.
std::filesystem::path SendMark(const FaxFolders& folders, const std::string& documentName);

// The page list of a document that is done with (its event has ended, or
// it was not taken) and its pages that no other page list in the FAX
// folder still names: the page lists are what keeps shared pages. A page
// list without rixo send's mark (a user's own) is left as it is.
void ReleaseFax(const std::string& documentName, const FaxFolders& folders);

// rixo send's page lists in the FAX folder, each with the base names of
// its pages in order (upper case).
struct SentDocument {
  std::string name;  // without ".FAX"
  std::vector<std::string> pages;
};
std::vector<SentDocument> ListSentDocuments(const FaxFolders& folders);

// The pages in faxes of at most kPagesPerFax pages each, in order.
std::vector<std::span<const FaxPage>> SplitIntoFaxes(std::span<const FaxPage> pages);

}  // namespace convert
