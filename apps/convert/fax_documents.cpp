#include "apps/convert/fax_documents.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <random>
#include <set>
#include <atomic>
#include <system_error>
#include <thread>

#include "monitor/submit_document.h"

namespace convert {

namespace {

constexpr int kTries = 20;
constexpr std::string_view kIdLetters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
static_assert(kPagesPerFax == monitor::kMaxPages);

// Upper-case names already in a folder: DOS finds names in either case.
std::set<std::string> NamesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::string name = entry.path().filename().string();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    names.insert(std::move(name));
  }
  return names;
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

bool Unused(const std::string& stem, std::size_t pages, const std::set<std::string>& documents,
            const std::set<std::string>& pageFiles) {
  if (documents.contains(stem + ".FAX")) return false;
  // The monitor takes a .PAG before a .PCX of the same name: neither may be there.
  for (std::size_t i = 0; i < pages; ++i)
    for (const char* ext : {".PAG", ".PCX"})
      if (pageFiles.contains(stem + static_cast<char>('0' + i) + ext)) return false;
  return true;
}

// Written whole; the reason otherwise.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes, std::string& error) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (done == bytes.size()) return true;
  error = std::strerror(errno ? errno : EIO);
  return false;
}

// A file made anew, never over another one; -1 otherwise, taken telling
// whether another file got there first.
int CreateNew(const std::filesystem::path& file, bool& taken, std::string& error) {
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  taken = fd < 0 && errno == EEXIST;
  if (fd < 0) error = std::strerror(errno);
  return fd;
}

void FlushFolder(const std::filesystem::path& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

std::vector<std::uint8_t> PageBytes(const FaxPage& page) {
  if (const auto* text = std::get_if<TextPage>(&page)) return {text->bytes.begin(), text->bytes.end()};
  const PicturePage& picture = std::get<PicturePage>(page);
  return cas::EncodePcx(picture.bits, picture.verticalDpi);
}

std::vector<std::uint8_t> PageListBytes(const std::string& stem, std::size_t pages) {
  monitor::PageList list{};
  list.count = static_cast<std::uint8_t>(pages);
  for (std::size_t i = 0; i < pages; ++i) list.pages[i].Assign(stem + static_cast<char>('0' + i));
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&list);
  return {bytes, bytes + sizeof list};
}

// So many files are kept open, their bytes on the way to the disk, before
// they are flushed together.
constexpr std::size_t kMostUnflushed = 64;
constexpr std::size_t kMostFlushers = 16;

// Each file flushed and closed, on threads side by side: the flushes are
// what takes the time, and the disk takes them together.
bool FlushAndClose(std::vector<int>& fds, std::string& error) {
  std::atomic<std::size_t> next{0};
  std::atomic<int> failed{0};
  auto flush = [&] {
    for (std::size_t i = next++; i < fds.size(); i = next++) {
      if (fdatasync(fds[i]) != 0) failed = errno;
      close(fds[i]);
    }
  };
  {
    std::vector<std::jthread> flushers;
    for (std::size_t t = 1; t < std::min(fds.size(), kMostFlushers); ++t) {
      try {
        flushers.emplace_back(flush);
      } catch (const std::system_error&) {
        break;  // the threads there are flush them
      }
    }
    flush();
  }
  fds.clear();
  if (failed == 0) return true;
  error = std::strerror(failed);
  return false;
}

}  // namespace

FaxWriter::~FaxWriter() {
  if (list_ >= 0) close(list_);
  for (int fd : unflushed_) close(fd);
  if (!kept_)
    for (const WrittenFax& fax : faxes_) RemoveFax(fax);
}

// A fresh name, claimed by its page list first, so that a send racing for
// the same name loses. Until its 91 bytes are in, the monitor passes it over.
bool FaxWriter::StartFax() {
  bool taken = true;
  for (int attempt = 0; attempt < kTries && taken; ++attempt) {
    const std::set<std::string> documents = NamesIn(folders_.documents);
    const std::set<std::string> pageFiles = NamesIn(folders_.pages);
    const std::string stem = NewStem();
    if (!Unused(stem, kPagesPerFax, documents, pageFiles)) continue;
    const std::filesystem::path list = folders_.documents / (stem + ".FAX");
    list_ = CreateNew(list, taken, error_);
    if (list_ >= 0) {
      faxes_.push_back({stem, {list}, 0});
      return true;
    }
  }
  if (taken) error_ = "no free name";
  return false;
}

bool FaxWriter::Add(const FaxPage& page) {
  if (list_ < 0 && !StartFax()) return false;
  WrittenFax& fax = faxes_.back();
  const std::filesystem::path file = folders_.pages / PageName(fax.documentName, fax.pages, page);
  bool taken = false;
  const int fd = CreateNew(file, taken, error_);
  if (fd < 0) return false;
  fax.files.insert(fax.files.end() - 1, file);  // the page list stays last
  unflushed_.push_back(fd);
  if (!WriteAll(fd, PageBytes(page), error_)) return false;
  sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);  // on its way to the disk while the next page is made
  if (++fax.pages == kPagesPerFax && !CloseFax()) return false;
  return unflushed_.size() < kMostUnflushed || FlushPending();
}

bool FaxWriter::CloseFax() {
  const WrittenFax& fax = faxes_.back();
  const int list = list_;
  list_ = -1;
  unflushed_.push_back(list);
  return WriteAll(list, PageListBytes(fax.documentName, fax.pages), error_);
}

bool FaxWriter::FlushPending() { return FlushAndClose(unflushed_, error_); }

bool FaxWriter::Finish() {
  if (list_ >= 0 && !CloseFax()) return false;
  if (!FlushPending()) return false;
  FlushFolder(folders_.pages);
  FlushFolder(folders_.documents);
  return true;
}

std::vector<WrittenFax> FaxWriter::Keep() {
  kept_ = true;
  return faxes_;
}

FaxWrite WriteFax(std::span<const FaxPage> pages, const FaxFolders& folders) {
  if (pages.size() > kPagesPerFax) return {std::nullopt, "more pages than a page list holds"};
  FaxWriter writer(folders);
  for (const FaxPage& page : pages)
    if (!writer.Add(page)) return {std::nullopt, writer.Error()};
  if (!writer.Finish()) return {std::nullopt, writer.Error()};
  std::vector<WrittenFax> written = writer.Keep();
  if (written.empty()) return {std::nullopt, "no pages"};
  return {std::move(written.front()), ""};
}

void RemoveFax(const WrittenFax& fax) {
  std::error_code ec;
  for (const std::filesystem::path& file : fax.files) std::filesystem::remove(file, ec);
}

std::vector<std::span<const FaxPage>> SplitIntoFaxes(std::span<const FaxPage> pages) {
  std::vector<std::span<const FaxPage>> faxes;
  for (std::size_t at = 0; at < pages.size(); at += kPagesPerFax)
    faxes.push_back(pages.subspan(at, std::min(kPagesPerFax, pages.size() - at)));
  return faxes;
}

}  // namespace convert
