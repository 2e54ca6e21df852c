#pragma once
// PRAVEN's PC for the dialog tests: the environment over a headless screen
// and the default configuration; every screen shown is kept. A driver's
// instant line runs only while the scan dialog waits for its page, as the
// background procedure would let it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/environment.h"
#include "frontend/config_store.h"
#include "platform/cas/driver/cas_driver.h"
#include "platform/cas/driver/event_store.h"
#include "common/message_log.h"
#include "frontend/praven_data.h"
#include "tests/support/praven_pc.h"

namespace support {

class DialogPc : public PravenPc {
 public:
  DialogPc() : PravenPc(true) {
    Data().config = frontend::DefaultConfig("C:\\FAX\\");
    common::Keyboard().GetBackgroundProc(own_);
    // The dialog's own wait calls this one; the keyboard's chain does not.
    Data().SavedBackgroundProc = [this] {
      ++waitPasses_;
      if (engine_ && !lineHeld_) engine_->RunUntilIdle();
      own_();
    };
    // Keys meant for after the wait are given once the wait has run.
    common::Keyboard().SetBackgroundProc([this] {
      if (waitPasses_ > 0 && !afterWait_.empty()) {
        Term().PushScript(afterWait_);
        afterWait_.clear();
      }
      own_();
    });
    Term().SetIdleLimit(std::chrono::milliseconds(300));
    Term().OnPresent([this](const screen::CellScreen&) {
      std::string text = Term().Text();
      if (screens_.empty() || screens_.back() != text) screens_.push_back(std::move(text));
    });
  }

  // While held, the scan's wait does not run the line: what is on it stays.
  void HoldLine(bool held) { lineHeld_ = held; }


  // Runs a dialog over keys that must all be used; keys in afterWait come
  // once the scan's wait has run.
  template <typename Dialog>
  void Run(Dialog dialog, std::string_view script, std::string_view afterWait = {}) {
    Term().PushScript(script);
    afterWait_ = std::string(afterWait);
    dialog();
    EXPECT_EQ(Term().KeysLeft(), 0u) << "keys left over";
    EXPECT_TRUE(afterWait_.empty()) << "the wait never ran";
  }

  // The driver's queue as it lies on disk.
  std::vector<cas::Event> DriverEvents() const {
    cas::EventStore store;
    store.Load(root / "CAS" / "QUEUE");
    return store.Events();
  }

  // The log's messages without their date and time.
  std::vector<std::string> LogMessages() const {
    const common::MessageLog& log = Data().messageLog;
    std::vector<std::string> messages;
    for (std::size_t i = 0; i < log.lineCount; ++i) messages.push_back(log.lines[i].Str().substr(12));
    return messages;
  }
  std::vector<std::string> LogMessagesStartingWith(std::string_view start) const {
    std::vector<std::string> found;
    for (const std::string& m : LogMessages())
      if (m.starts_with(start)) found.push_back(m);
    return found;
  }
  void ClearLog() { Data().messageLog = {}; }

  // Every screen that was shown, in order; and the last one holding text.
  const std::vector<std::string>& Screens() const { return screens_; }
  std::string LastScreenWith(std::string_view text) const {
    for (auto it = screens_.rbegin(); it != screens_.rend(); ++it)
      if (it->find(text) != std::string::npos) return *it;
    return {};
  }
  bool Showed(std::string_view text) const { return !LastScreenWith(text).empty(); }

  template <typename Record>
  Record ReadRecord(std::string_view dosPath) const {
    SCOPED_TRACE(dosPath);
    return RecordAt<Record>(FileBytes(dosPath));
  }

 private:
  env::BackgroundProc own_;
  std::string afterWait_;
  int waitPasses_ = 0;
  bool lineHeld_ = false;
  std::vector<std::string> screens_;
};

}  // namespace support
