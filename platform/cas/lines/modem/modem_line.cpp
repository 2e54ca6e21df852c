/*
 * Puts a fax modem on a serial port behind the FaxLine interface. Dial opens nothing itself: it
 * packs settings and number into a carrier maker for T30SendingCall, and DialModem is reached only
 * when that maker runs. Watch hands idle-time listening to a ring watch, while CheckModem briefly
 * opens the port on its own and lets go of it on return.
 */
#include "platform/cas/lines/modem/modem_line.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/cas/lines/modem/modem_carrier.h"
#include "platform/cas/lines/modem/modem_ring_watch.h"
#include "platform/cas/lines/modem/serial_port.h"
#include "platform/cas/t30/t30_fax_call.h"

namespace cas {

namespace {

using Clock = std::chrono::steady_clock;

class ModemLine : public FaxLine {
 public:
  ModemLine(const DriverSettings& settings, const LineHooks& hooks) : settings_(settings), hooks_(hooks) {}

  std::string Check() const override { return CheckModem(settings_); }

  std::unique_ptr<FaxCall> Dial(const Job& job, const OutgoingPages& pages,
                                const std::filesystem::path& folder) override {
    // Settings and number are copied in, so the maker can run after Dial has returned without
    // leaning on job.
    auto carrier = [settings = settings_, dial = job.dialString](const T30End& ours) {
      return DialModem(settings, ours, dial);
    };
    return T30SendingCall(OurEnd(settings_), pages, FirstPageOf(job), LineFile(folder, 'T', job.handle),
                          std::move(carrier), true);
  }

  std::unique_ptr<RingWatch> Watch(const std::filesystem::path& folder) override {
    // Null means no listening: answering is off, or there is no folder for received pages.
    if (settings_.answerRings == 0 || folder.empty()) return nullptr;
    return WatchModemRings(settings_, folder, hooks_);
  }

 private:
  DriverSettings settings_;
  LineHooks hooks_;
};

}  // namespace

std::unique_ptr<FaxLine> MakeModemLine(const DriverSettings& settings, const LineHooks& hooks) {
  return std::make_unique<ModemLine>(settings, hooks);
}

std::string CheckModem(const DriverSettings& settings) {
  SerialPort port;
  std::string why;
  if (port.Open(settings.line.device, settings.serialSpeed, why) != kOk)
    return "modem " + why + "; faxes cannot go out";
  port.Write("AT\r");
  std::string heard;
  const Clock::time_point asked = Clock::now();
  // Replies may come in pieces ("O", then "K"), so they are gathered in heard and searched whole.
  // Reads of 50 ms let a silent modem cost about two seconds.
  while (std::chrono::duration<double>(Clock::now() - asked).count() < 2) {
    bool gone = false;
    heard += port.Read(50, gone);
    if (gone) break;
    if (heard.find("OK") != std::string::npos) return "";
  }
  return "modem " + settings.line.device + " does not answer AT; faxes cannot go out";
}

}  // namespace cas
