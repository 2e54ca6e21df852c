#include "apps/convert/fax_documents.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <random>
#include <set>
#include <system_error>
#include <thread>

#include "common/page_list.h"
#include "platform/host/durable_file.h"
#include "platform/text/upper_case.h"

namespace convert {

namespace {

constexpr int kTries = 20;
constexpr std::string_view kIdLetters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
static_assert(kPagesPerFax == common::kMaxPages);

// Upper-case names already in a folder: DOS finds names in either case.
std::set<std::string> NamesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    names.insert(text::UpperCase(entry.path().filename().string()));
  }
  return names;
}

constexpr const char* kMarkFolder = "rixo-send";

// The mark that a page list is rixo send's, made as the list is claimed. A
// list left without one (the mark could not be made) is only never
// released: kept, not lost.
void Mark(const FaxFolders& folders, const std::string& stem) {
  std::error_code ec;
  std::filesystem::create_directories(folders.documents / kMarkFolder, ec);
  const int fd = open((folders.documents / kMarkFolder / stem).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) close(fd);
}

// "S" and six letters: the page list's name; each page adds its digit.
std::string NewStem() {
  static thread_local std::mt19937_64 random{std::random_device{}() ^ static_cast<std::uint64_t>(getpid())};
  std::string stem = "S";
  for (int i = 0; i < 6; ++i) stem += kIdLetters[random() % kIdLetters.size()];
  return stem;
}

std::string PageName(const std::string& stem, std::size_t index, const FaxPage& page) {
  return stem + static_cast<char>('0' + index) + (std::holds_alternative<TextPage>(page) ? ".PAG" : ".PCX");
}

// A stem is a page list's name and its pages' names with a digit, for a
// list or for pages alone, so that the two never meet.
bool Unused(const std::string& stem, std::size_t pages, const std::set<std::string>& documents,
            const std::set<std::string>& pageFiles) {
  if (documents.contains(stem + ".FAX")) return false;
  // The monitor takes a .PAG before a .PCX of the same name: neither may be there.
  for (std::size_t i = 0; i < std::max<std::size_t>(pages, 1); ++i)
    for (const char* ext : {".PAG", ".PCX"})
      if (pageFiles.contains(stem + static_cast<char>('0' + i) + ext)) return false;
  return true;
}

struct WriteError {
  std::string text;
  bool nameTaken = false;  // another file got there first
};

// Written whole and flushed.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes, WriteError& error) {
  if (host::WriteAll(fd, bytes) && host::Flush(fd)) return true;
  error.text = std::strerror(errno ? errno : EIO);
  return false;
}

// A file made anew, never over another one; -1 with the reason otherwise.
int CreateNew(const std::filesystem::path& file, WriteError& error) {
  const int fd = host::CreateNew(file, O_WRONLY);
  if (fd < 0) error = {std::strerror(errno), errno == EEXIST};
  return fd;
}

bool WriteNew(const std::filesystem::path& file, std::span<const std::uint8_t> bytes, WriteError& error) {
  const int fd = CreateNew(file, error);
  if (fd < 0) return false;
  const bool whole = WriteAll(fd, bytes, error);
  close(fd);
  if (!whole) unlink(file.c_str());
  return whole;
}

std::vector<std::uint8_t> PageBytes(const FaxPage& page) {
  if (const auto* text = std::get_if<TextPage>(&page)) return {text->bytes.begin(), text->bytes.end()};
  const PicturePage& picture = std::get<PicturePage>(page);
  return cas::EncodePcx(picture.bits, picture.verticalDpi);
}

std::vector<std::uint8_t> PageListBytes(const std::vector<std::string>& baseNames) {
  common::PageList list{};
  list.count = static_cast<std::uint8_t>(baseNames.size());
  for (std::size_t i = 0; i < baseNames.size(); ++i) list.pages[i].Assign(baseNames[i]);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&list);
  return {bytes, bytes + sizeof list};
}

// Each page encoded, written and flushed on a thread of its own: the
// flushes are what takes the time, and the disk takes them together. The
// files written are added to `files`; false with the first error when one
// could not be.
bool WritePages(const std::string& stem, std::span<const FaxPage> pages, const FaxFolders& folders,
                std::vector<std::filesystem::path>& files, WriteError& error) {
  std::vector<WriteError> errors(pages.size());
  std::vector<char> done(pages.size());
  {
    std::vector<std::jthread> writers;
    for (std::size_t i = 0; i < pages.size(); ++i)
      writers.emplace_back([&, i] {
        done[i] = WriteNew(folders.pages / PageName(stem, i, pages[i]), PageBytes(pages[i]), errors[i]);
      });
  }
  bool written = true;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (done[i]) files.push_back(folders.pages / PageName(stem, i, pages[i]));
    else if (written) error = errors[i];
    written = written && done[i];
  }
  return written;
}

std::vector<std::string> BaseNames(const std::string& stem, std::size_t pages) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < pages; ++i) names.push_back(stem + static_cast<char>('0' + i));
  return names;
}

// False, with the files written so far removed, when a file cannot be made.
bool WriteUnder(const std::string& stem, std::span<const FaxPage> own, const std::vector<std::string>& shared,
                const FaxFolders& folders, WrittenFax& fax, WriteError& error) {
  fax = WrittenFax{stem, {}};
  // The page list is claimed first, so that a send racing for the same name
  // loses. Until its 91 bytes are in, the monitor would pass it over.
  const std::filesystem::path list = folders.documents / (stem + ".FAX");
  const int claim = CreateNew(list, error);
  if (claim < 0) return false;
  Mark(folders, stem);
  bool written = WritePages(stem, own, folders, fax.files, error);
  std::vector<std::string> names = BaseNames(stem, own.size());
  names.insert(names.end(), shared.begin(), shared.end());
  written = written && WriteAll(claim, PageListBytes(names), error);
  close(claim);
  fax.files.push_back(list);
  if (!written) {
    RemoveFax(fax);
    return false;
  }
  host::SyncFolder(folders.pages);
  host::SyncFolder(folders.documents);
  return true;
}

// A fresh stem for so many pages, tried until one is free; written by
// `write`, which reports a name another file took first.
template <typename Write>
std::string WithNewStem(std::size_t pages, const FaxFolders& folders, Write write) {
  WriteError error{"no free name", true};
  for (int attempt = 0; attempt < kTries && error.nameTaken; ++attempt) {
    const std::set<std::string> documents = NamesIn(folders.documents);
    const std::set<std::string> pageFiles = NamesIn(folders.pages);
    const std::string stem = NewStem();
    if (!Unused(stem, pages, documents, pageFiles)) continue;
    if (write(stem, error)) return "";
  }
  return error.text;
}

// The base names a page list file holds, upper case; none when it is no page list.
std::vector<std::string> ListedPages(const std::filesystem::path& file) {
  common::PageList list{};
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  const ssize_t n = read(fd, &list, sizeof list);
  close(fd);
  if (n != static_cast<ssize_t>(sizeof list)) return {};
  std::vector<std::string> names;
  for (std::size_t i = 0; i < list.count && i < kPagesPerFax; ++i) {
    std::string name = text::UpperCase(list.pages[i].Str());
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

// So many pages are kept open, their bytes on the way to the disk, before
// they are flushed together.
constexpr std::size_t kMostUnflushed = 64;

bool FlushAndClose(std::vector<int>& fds, std::string& error) {
  const int failed = host::FlushAndClose(fds);
  fds.clear();
  if (failed == 0) return true;
  error = std::strerror(failed);
  return false;
}

}  // namespace

PageFileWriter::~PageFileWriter() {
  for (int fd : unflushed_) close(fd);
  if (!kept_)
    for (const SharedPages& group : groups_) RemoveSharedPages(group);
}

// The group's first page claims a fresh stem: made with O_EXCL, it loses
// to any other send that got there first, and another stem is tried.
bool PageFileWriter::StartGroup(const FaxPage& first, int& fd) {
  WriteError error{"no free name", true};
  for (int attempt = 0; attempt < kTries && error.nameTaken; ++attempt) {
    if (attempt == 0 && taken_.empty()) {
      taken_ = NamesIn(folders_.documents);
      taken_.merge(NamesIn(folders_.pages));
    }
    const std::string stem = NewStem();
    if (!Unused(stem, kPagesPerFax, taken_, taken_)) continue;
    taken_.insert(stem + ".FAX");  // kept for the page list written later under this stem
    fd = CreateNew(folders_.pages / PageName(stem, 0, first), error);
    if (fd < 0) {
      taken_.clear();  // another send is here too: look again
      continue;
    }
    groups_.push_back({{}, {}, stem});
    groupOpen_ = true;
    return true;
  }
  error_ = error.text;
  return false;
}

bool PageFileWriter::Add(const FaxPage& page) {
  int fd = -1;
  if (!groupOpen_ || groups_.back().baseNames.size() == kPagesPerFax) {
    if (!StartGroup(page, fd)) return false;
  }
  SharedPages& group = groups_.back();
  const std::size_t index = group.baseNames.size();
  const std::filesystem::path file = folders_.pages / PageName(group.stem, index, page);
  WriteError error;
  if (fd < 0 && (fd = CreateNew(file, error)) < 0) {
    error_ = error.text;
    return false;
  }
  group.baseNames.push_back(group.stem + static_cast<char>('0' + index));
  group.files.push_back(file);
  unflushed_.push_back(fd);
  if (!host::WriteAll(fd, PageBytes(page))) {
    error_ = std::strerror(errno ? errno : EIO);
    return false;
  }
  sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);  // on its way to the disk while the next page is made
  ++pages_;
  return unflushed_.size() < kMostUnflushed || FlushAndClose(unflushed_, error_);
}

bool PageFileWriter::Finish() {
  if (!FlushAndClose(unflushed_, error_)) return false;
  host::SyncFolder(folders_.pages);
  return true;
}

std::vector<SharedPages> PageFileWriter::Keep() {
  kept_ = true;
  return groups_;
}

FaxWrite WriteFaxOf(const SharedPages& pages, const FaxFolders& folders) {
  WrittenFax fax{pages.stem, pages.files};
  const std::filesystem::path list = folders.documents / (pages.stem + ".FAX");
  WriteError error;
  const int fd = CreateNew(list, error);
  if (fd < 0) return {std::nullopt, error.text};
  Mark(folders, pages.stem);
  const bool written = WriteAll(fd, PageListBytes(pages.baseNames), error);
  close(fd);
  if (!written) {
    std::error_code ec;
    std::filesystem::remove(list, ec);
    return {std::nullopt, error.text};
  }
  fax.files.push_back(list);
  host::SyncFolder(folders.documents);
  return {std::move(fax), ""};
}

FaxWrite WriteFax(std::span<const FaxPage> pages, const FaxFolders& folders) { return WriteFax(pages, {}, folders); }

FaxWrite WriteFax(std::span<const FaxPage> own, const SharedPages& shared, const FaxFolders& folders) {
  if (own.size() + shared.baseNames.size() > kPagesPerFax) return {std::nullopt, "more pages than a page list holds"};
  WrittenFax fax;
  const std::string error = WithNewStem(own.size(), folders, [&](const std::string& stem, WriteError& e) {
    return WriteUnder(stem, own, shared.baseNames, folders, fax, e);
  });
  if (!error.empty()) return {std::nullopt, error};
  return {std::move(fax), ""};
}

SharedPagesWrite WriteSharedPages(std::span<const FaxPage> pages, const FaxFolders& folders) {
  if (pages.size() > kPagesPerFax) return {std::nullopt, "more pages than a page list holds"};
  SharedPages shared;
  const std::string error = WithNewStem(pages.size(), folders, [&](const std::string& stem, WriteError& e) {
    shared = {BaseNames(stem, pages.size()), {}, stem};
    if (WritePages(stem, pages, folders, shared.files, e)) return true;
    RemoveSharedPages(shared);
    return false;
  });
  if (!error.empty()) return {std::nullopt, error};
  host::SyncFolder(folders.pages);
  return {std::move(shared), ""};
}

void RemoveSharedPages(const SharedPages& pages) {
  std::error_code ec;
  for (const std::filesystem::path& file : pages.files) std::filesystem::remove(file, ec);
}

std::filesystem::path SendMark(const FaxFolders& folders, const std::string& documentName) {
  return folders.documents / kMarkFolder / documentName;
}

void ReleaseFax(const std::string& documentName, const FaxFolders& folders) {
  const std::filesystem::path list = folders.documents / (documentName + ".FAX");
  std::error_code ec;
  if (!std::filesystem::exists(SendMark(folders, documentName), ec)) return;
  const std::vector<std::string> pages = ListedPages(list);
  std::filesystem::remove(list, ec);
  std::filesystem::remove(SendMark(folders, documentName), ec);
  if (ec) return;
  std::set<std::string> kept;
  for (const auto& entry : std::filesystem::directory_iterator(folders.documents, ec)) {
    const std::string name = text::UpperCase(entry.path().filename().string());
    if (name.ends_with(".FAX"))
      for (std::string& page : ListedPages(entry.path())) kept.insert(std::move(page));
  }
  for (const std::string& page : pages)
    if (!kept.contains(page))
      for (const char* ext : {".PAG", ".PCX"}) std::filesystem::remove(folders.pages / (page + ext), ec);
}

void RemoveFax(const WrittenFax& fax) {
  std::error_code ec;
  for (const std::filesystem::path& file : fax.files) {
    std::filesystem::remove(file, ec);
    if (file.extension() == ".FAX") std::filesystem::remove(file.parent_path() / kMarkFolder / file.stem(), ec);
  }
}

std::vector<SentDocument> ListSentDocuments(const FaxFolders& folders) {
  std::vector<SentDocument> sent;
  std::error_code ec;
  for (const auto& mark : std::filesystem::directory_iterator(folders.documents / kMarkFolder, ec)) {
    const std::string name = mark.path().filename().string();
    std::vector<std::string> pages = ListedPages(folders.documents / (name + ".FAX"));
    if (!pages.empty()) sent.push_back({name, std::move(pages)});
  }
  return sent;
}

std::vector<std::span<const FaxPage>> SplitIntoFaxes(std::span<const FaxPage> pages) {
  std::vector<std::span<const FaxPage>> faxes;
  for (std::size_t at = 0; at < pages.size(); at += kPagesPerFax)
    faxes.push_back(pages.subspan(at, std::min(kPagesPerFax, pages.size() - at)));
  return faxes;
}

}  // namespace convert
