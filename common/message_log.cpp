#include "common/message_log.h"

#include <algorithm>
#include <string>

#include "common/environment.h"
#include "common/time_text.h"
#include "common/windows.h"
#include "platform/rtl/io_result.h"

namespace common {

namespace {

constexpr std::size_t kShownWidth = 75;
const std::string kBlankTail(59, ' ');

// "DD-MM/HH:MM " in front of the message.
std::string Stamped(std::string_view message) {
  return common::DateText().substr(0, 5) + "/" + common::TimeText().substr(0, 5) + " " + std::string(message);
}

void DrawLog(env::WindowHandle window, const MessageLog& log) {
  for (std::uint8_t row = 1; row <= MessageLog::kLines; ++row) {
    std::string text = row <= log.lineCount ? log.lines[row - 1].Str() + kBlankTail : kBlankTail;
    common::Windows().WriteAt(window, 1, row, std::string_view(text).substr(0, kShownWidth));
  }
}

bool ClosesLog(const pc::KeyText& key) { return key == pc::kEsc || key == pc::ExtendedKey(pc::scan::F7); }

}  // namespace

void AddLogLine(MessageLog& log, std::string_view message) {
  if (message.empty()) return;
  if (log.lineCount < MessageLog::kLines) {
    ++log.lineCount;
  } else {
    std::move(log.lines.begin() + 1, log.lines.end(), log.lines.begin());
  }
  log.lines[log.lineCount - 1] = Stamped(message);
}

void ShowSystemMessages(const MessageLog& log) {
  env::WindowHandle window = nullptr;
  common::MakeWindow(window, common::kSystemMessagesWindow);
  env::WindowOps& windows = common::Windows();
  windows.OpenWindow(window);
  pc::KeyText key;
  do {
    DrawLog(window, log);
    key = pc::kNoKey;
    common::Keyboard().ReadKeyText(key);
  } while (!ClosesLog(key));
  windows.CloseWindow(window);
}

void ClearIoError() {
  rtl::IOResult();
  rtl::IOResult();
}

}  // namespace common
