/*
 * Turns a 16-bit driver answer into the text that goes into the log. A positive value is formatted
 * directly as hexadecimal, while zero and negative values lose their sign and are looked up in a
 * fixed table. Both public functions share that lookup, so a text and a yes from the check rest on
 * the same entries. Nothing here changes after start-up, so calls may come in any order.
 */
#include "queue/cas_error_text.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "common/numbers.h"

namespace queue {

namespace {

struct ErrorText {
  std::uint16_t code;  // the error's value with its sign taken off
  // Views a string literal, which lives for the whole run, so the table owns no memory.
  std::string_view text;
};

// The driver's texts as the log has always shown them, spelling included.
constexpr std::array<ErrorText, 55> kErrorTexts{{
  {0x0000, "No error"},
  {0x0002, "Bad scanline count"},
  {0x0003, "Page sent with errors, could not resend"},
  {0x0004, "Received data lost"},
  {0x0005, "Invalid or missing logo file"},
  {0x0006, "File name does not match NSF header"},
  {0x0007, "File size does not match NSF header"},
  {0x0101, "Invalid function number"},
  {0x0105, "Access denied"},
  {0x0106, "Invalid handle"},
  {0x0200, "Multiplex handler failed"},
  {0x0201, "Unknown command (invalid function number)"},
  {0x0202, "Event not found (invlaid event handle)"},
  {0x0203, "Attempted to Find Next before Find First"},
  {0x0204, "No more events"},
  {0x0207, "Invalid Queue type (bad Queue number)"},
  {0x0208, "Bad Control file"},
  {0x0209, "Communication board is busy"},
  {0x020A, "Invalid command parameter"},
  {0x020B, "Can not uninstall Resident Manager"},
  {0x020C, "File already exists"},
  {0x0280, "Invalid task type (not a Send or Poll event)"},
  {0x0281, "Bad phone number"},
  {0x0282, "Bad PCX file header"},
  {0x0283, "Unexpected End of File"},
  {0x0284, "Unexpected disconnect"},
  {0x0285, "Exceeded maximum dialing retries"},
  {0x0286, "No files were specified for send event"},
  {0x0287, "Communication board timeout"},
  {0x0288, "Received more than 1023 pages of data"},
  {0x0289, "Manual connect posted too long ago"},
  {0x028A, "Hardware command set error"},
  {0x028B, "Bad nonstandard NSF header file"},
  {0x0302, "File not found"},
  {0x0303, "Path not found"},
  {0x0401, "Remote unit not Group 3 compatible"},
  {0x0402, "Remote unit didn't send its capabilities"},
  {0x0403, "Remote unit requested disconnect"},
  {0x0404, "Remote unit isn't a Connection Coprocessor"},
  {0x0405, "Exceeded retrain or fax resend limit"},
  {0x0406, "Line noise or the local and remote unit don't agree on a bit rate"},
  {0x0407, "Remote unit disconnected after receiving data"},
  {0x0408, "No response from remote unit after sending data "},
  {0x040A, "Capabilities of remote unit aren't compatible"},
  {0x040C, "Invalid response from remote unit after sending data"},
  {0x0410, "Phone line dead or remote unit disconnected"},
  {0x0414, "Invalid command from remote after receiving data "},
  {0x041E, "Tried to receive from incompatible hardware"},
  {0x045B, "Unexpected end of file while receiving"},
  {0x045C, "Received data overflowed input buffer"},
  {0x045D, "Remote hardware unexpectedly stopped sending data"},
  {0x045E, "Remote hardware didn't send any data"},
  {0x0462, "Remote hardware took too long to send fax scan line"},
  {0x0463, "Can't get through to remote unit"},
  {0x0464, "User canceled event"},
}};

// A linear scan, so the table need not stay sorted. The pointer leads into the constant table and
// never goes stale; null means the code has no text.
const ErrorText* Find(std::uint16_t n) {
  const auto found = std::find_if(kErrorTexts.begin(), kErrorTexts.end(),
                                  [n](const ErrorText& e) { return e.code == n; });
  return found == kErrorTexts.end() ? nullptr : &*found;
}

// Negated in 32 bits because 32768 does not fit the signed 16-bit type: -32768 gives 0x8000. Meant
// for zero and below, since a positive 5 would wrap to 0xFFFB.
std::uint16_t Magnitude(std::int16_t code) { return static_cast<std::uint16_t>(-static_cast<std::int32_t>(code)); }

}  // namespace

std::string CasErrorText(std::int16_t code) {
  // Handles must leave before the sign is removed, or 5 would be reported as error FFFB. Zero goes
  // on to the table and gives "No error".
  if (code > 0) return common::HexWord(static_cast<std::uint16_t>(code));
  const std::uint16_t n = Magnitude(code);
  // For example -261 becomes 261, which is 0x0105, "Access denied"; -1 has no entry and falls
  // through to the hexadecimal form.
  if (const ErrorText* found = Find(n)) return std::string(found->text);
  return "Error codes: " + common::HexWord(n);
}

// Zero has a table entry but is no error, hence the strict comparison: -2 is true, -1 and 0 are
// false.
bool IsCasErrorCode(std::int16_t code) { return code < 0 && Find(Magnitude(code)) != nullptr; }

}  // namespace queue
