#include "monitor/status_poll.h"

#include <cstddef>

#include "common/environment.h"
#include "common/numbers.h"
#include "common/text.h"
#include "monitor/monitor_data.h"
#include "platform/pc/le.h"
#include "queue/cas_error_text.h"

namespace monitor {

namespace {

constexpr std::size_t kRemoteIdOffset = offsetof(queue::ControlFileHeader, remoteIdent);
constexpr std::size_t kDestinationOffset = offsetof(queue::ControlFileHeader, destinationName);
constexpr std::size_t kRemoteIdShown = 29;
constexpr std::size_t kSendingNameShown = 30;
constexpr std::size_t kSendingTextWidth = 60;
constexpr std::size_t kTextCapacity = 255;

std::string Filled(std::string_view text) { return common::PadText(text, kStatusLineWidth, 0, ' '); }

// A zero-terminated text read from the area as the driver left it: a text
// without its zero byte runs on into the next field, as it always did.
std::string AreaText(const queue::EventStatus& status, std::size_t offset, std::size_t most) {
  const std::uint8_t* area = pc::BytesOf(status);
  std::string text;
  for (std::size_t at = offset; at < sizeof status && text.size() < most && area[at] != 0; ++at)
    text.push_back(static_cast<char>(area[at]));
  return text;
}

std::string ConnectTime(const queue::ControlFileHeader& header) {
  std::int16_t count = 0;
  return common::ReplaceAll(common::IntText(header.connectMinutes, 2) + ":" + common::IntText(header.connectSeconds, 2),
                            " ", "0", count);
}

std::string SendingText(const queue::EventStatus& status) {
  const std::string text = AreaText(status, kDestinationOffset, kSendingNameShown) + "  Remote ID: " +
                           AreaText(status, kRemoteIdOffset, kRemoteIdShown);
  return text.substr(0, kSendingTextWidth);
}

std::string ProgressText(const queue::EventStatus& status) {
  const queue::ControlFileHeader& h = status.header;
  return "Pages done: " + common::IntText(h.pagesDone, 0) + "/" + common::IntText(h.totalPages, 0) +
         " Bytes transmitted : " + common::LongText(status.file.bytesTransmitted, 0) + "  Connected: " +
         ConnectTime(h);
}

std::string FaxLine(const queue::EventStatus& status) {
  return Filled("Fax: " + AreaText(status, kDestinationOffset, kTextCapacity));
}

// An event the driver ended with one of its error codes. -1 and -2 are left
// to their low three bits, as they have always been shown.
bool Failed(std::int16_t status) { return status < -2 && queue::IsCasErrorCode(status); }

StatusLines CurrentLines() {
  if (!queue::CasInstalled()) return NoDriverLines();
  queue::EventStatus status{};
  std::uint16_t handle = 0;
  const std::int16_t result = queue::CasGetEventStatus(status, handle);
  return EventLines(result, status);
}

// A status window that could not be made at installation gets no writes.
void WriteLines(env::WindowHandle window, const StatusLines& lines) {
  if (!window) return;
  env::WindowOps& windows = common::Windows();
  if (lines.line1) windows.WriteAt(window, 1, 1, *lines.line1);
  if (lines.line2) windows.WriteAt(window, 1, 2, *lines.line2);
}

}  // namespace

StatusLines NoDriverLines() { return {Filled("No fax found"), std::nullopt}; }

StatusLines EventLines(std::int16_t result, const queue::EventStatus& status) {
  if (result != 0) return {Filled("Waiting for event..."), Filled("Idle")};
  const std::int16_t code = status.header.status;
  if (Failed(code)) return {Filled("Fax not sent: " + queue::CasErrorText(code)), FaxLine(status)};
  switch (status.header.status & 7) {
    case 0:
      return {Filled("Command completed"), Filled("Idle")};
    case 1:
      return {Filled("Waiting..."), FaxLine(status)};
    case 2:
      return {Filled("Dialing..."), FaxLine(status)};
    case 3:
      return {Filled("Sending fax to: " + SendingText(status)), ProgressText(status)};
    case 4:
      return {Filled("Receiving status"), std::nullopt};
    case 5:
      return {Filled("Command Aborted"), Filled("Idle")};
    case 6:
      return {Filled("New event..."), std::nullopt};
    default:
      return {};
  }
}

void PollStatus(pc::ProgramContext& monitor) {
  const env::BackgroundProc* previous = nullptr;
  {
    pc::ProgramScope scope(monitor);
    MonitorData& self = Monitor();
    WriteLines(self.StatusWindow, CurrentLines());
    previous = &self.previousBackground;
  }
  // The procedure we replaced runs in the flow it was written for, with
  // the caller's data current, as if the poll were not there.
  if (*previous) (*previous)();
}

}  // namespace monitor
