#pragma once
// The hand-over of a finished document: its page list is read from the
// environment's FAX directory, every page file must be there, and a CAS
// control file for it is written there and submitted, to be sent now.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/page_list.h"
#include "monitor/monitor_settings.h"
#include "platform/pc/counted_string.h"
#include "queue/control_file.h"

namespace monitor {

using common::kMaxPages;
using common::PageList;

inline constexpr const char* kControlFile = "\\FAX\\ECFFTR.REC";
inline constexpr const char* kEmptyPagesMessage = "Fax contains empty pages...";
inline constexpr const char* kControlFileMessage = "Fax control file not written...";
inline constexpr const char* kLongNumberMessage = "Fax number too long...";
inline constexpr const char* kLongPagePathMessage = "Fax page path too long...";

// A name another program hands over may only name a file in its folder:
// no drive, no folder, no "..", no wildcard.
inline bool IsPlainFileName(std::string_view name) {
  return name.find_first_of(":\\/*?") == std::string_view::npos && name.find("..") == std::string_view::npos;
}

// The document's file: RIXO's FAX directory, the name, ".FAX" when the name
// has no dot.
std::string DocumentPath(std::string_view documentName);

// The number to dial and the destination's name, from "NUMBER[@NAME]"
// and the settings' prefixes and default name.
struct Destination {
  std::string number;
  std::string name;
};
Destination SplitDestination(std::string_view destination, const MonitorSettings& settings);

// The page's file: the page directory, the base name and ".PAG", or ".PCX"
// when only that one is there. Empty when the page has no file.
struct PageFile {
  std::string path;
  std::uint8_t fileType = 0;  // 0 ".PAG", 1 ".PCX"
};
PageFile FindPageFile(const pc::CountedString<8>& baseName, const MonitorSettings& settings);

queue::ControlFileHeader HandOverHeader(const Destination& destination, std::uint16_t pages,
                                        const MonitorSettings& settings);
queue::FileTransferRecord PageRecord(const PageFile& page, const MonitorSettings& settings);

// Runs in the current program's data, which must be the monitor's. Reports
// nothing to the caller; a missing page shows "Fax contains empty pages...",
// and a number or a page path too long for its field is refused with a box
// rather than cut.
void SubmitDocument(std::string_view documentName, std::string_view destination);

}  // namespace monitor
