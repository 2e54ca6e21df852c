#include "monitor/submit_document.h"

#include <vector>

#include "common/files.h"
#include "common/windows.h"
#include "monitor/monitor_data.h"
#include "platform/rtl/rtl.h"
#include "queue/cas_call.h"

namespace monitor {

namespace {

// The first record of the document; false when there is no whole one, so
// that a cut-off file is not sent as an empty fax.
bool ReadPageList(const std::string& path, PageList& list) {
  rtl::IOResult();
  rtl::ReadOnlyMode readOnly;
  rtl::TypedFile<PageList> file(path);
  file.Reset();
  if (rtl::IOResult() != 0) return false;
  file.Read(list);
  const bool whole = rtl::IOResult() == 0;
  file.Close();
  rtl::IOResult();
  return whole;
}

// Every page's file; otherwise the message that refuses the document.
// Pages past the tenth have no name in the record, so they count as pages
// without a file. A path cut to fit its field would send another file.
const char* FindPages(const PageList& list, const MonitorSettings& settings, std::vector<PageFile>& pages) {
  for (std::size_t i = 0; i < list.count; ++i) {
    if (i >= kMaxPages) return kEmptyPagesMessage;
    PageFile page = FindPageFile(list.pages[i], settings);
    if (page.path.empty()) return kEmptyPagesMessage;
    if (page.path.size() >= sizeof(queue::FileTransferRecord::path)) return kLongPagePathMessage;
    pages.push_back(std::move(page));
  }
  return nullptr;
}

bool WriteControlFile(const std::string& path, const queue::ControlFileHeader& header,
                      const std::vector<PageFile>& pages, const MonitorSettings& settings) {
  rtl::IOResult();
  rtl::File file(path, 1);
  file.Rewrite();
  file.Write(header);
  for (const PageFile& page : pages) file.Write(PageRecord(page, settings));
  file.Close();
  return rtl::IOResult() == 0;
}

}  // namespace

std::string DocumentPath(std::string_view documentName) {
  std::string path = rtl::GetEnv("RIXO") + "\\FAX\\" + std::string(documentName);
  if (documentName.find('.') == std::string_view::npos) path += ".FAX";
  return path;
}

Destination SplitDestination(std::string_view destination, const MonitorSettings& settings) {
  const std::size_t at = destination.find('@');
  std::string number(destination.substr(0, at));
  Destination out;
  if (at != std::string_view::npos) out.name = destination.substr(at + 1);
  if (out.name.empty()) out.name = settings.destinationName.Str();
  if (number.starts_with(settings.stripPrefix.View())) number.erase(0, settings.stripPrefix.Size());
  out.number = settings.dialPrefix.Str() + number;
  return out;
}

PageFile FindPageFile(const pc::CountedString<8>& baseName, const MonitorSettings& settings) {
  if (baseName.Empty() || !IsPlainFileName(baseName.View())) return {};
  const std::string stem = settings.pageDirectory.Str() + baseName.Str();
  if (common::FileFound(stem + ".PAG")) return {stem + ".PAG", 0};
  if (common::FileFound(stem + ".PCX")) return {stem + ".PCX", 1};
  return {};
}

queue::ControlFileHeader HandOverHeader(const Destination& destination, std::uint16_t pages,
                                        const MonitorSettings& settings) {
  auto header = queue::ZeroRecord<queue::ControlFileHeader>();
  header.sendTime = queue::kPackedTimeNone;
  header.sendDate = queue::kPackedDateNone;
  header.fileCount = pages;
  header.firstRecord = queue::kFirstFileOffset;
  header.dialString.Assign(destination.number);
  header.coverPage = 1;
  header.destinationName.Assign(destination.name);
  header.senderName.Assign(settings.senderName.View());
  header.accompanyingFile.Assign(rtl::FExpand(settings.accompanyingFile.View()));
  return header;
}

queue::FileTransferRecord PageRecord(const PageFile& page, const MonitorSettings& settings) {
  auto record = queue::ZeroRecord<queue::FileTransferRecord>();
  record.fileType = page.fileType;
  record.textSize = settings.textSize;
  record.path.Assign(page.path);
  record.pageLength = settings.pageLength;
  return record;
}

void SubmitDocument(std::string_view documentName, std::string_view destination) {
  // A name from another program must not lead out of the FAX directory.
  if (!IsPlainFileName(documentName)) return;
  PageList list{};
  if (!ReadPageList(DocumentPath(documentName), list)) return;
  const MonitorSettings settings = Monitor().settings;
  const Destination to = SplitDestination(destination, settings);
  std::vector<PageFile> pages;
  if (const char* refusal = FindPages(list, settings, pages)) {
    common::ErrorBox(refusal);
    return;
  }
  // A number cut to fit its field would dial somebody else.
  if (to.number.size() >= sizeof(queue::ControlFileHeader::dialString)) {
    common::ErrorBox(kLongNumberMessage);
    return;
  }
  const std::string controlPath = rtl::GetEnv("RIXO") + kControlFile;
  // A control file that was not written whole would send whatever an
  // earlier hand-over left there.
  if (!WriteControlFile(controlPath, HandOverHeader(to, list.count, settings), pages, settings)) {
    common::ErrorBox(kControlFileMessage);
    return;
  }
  queue::CasSubMitTask(controlPath);
}

}  // namespace monitor
