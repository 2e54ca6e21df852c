#pragma once
// The fax line the engine's calls go out on and come in by, whatever its
// kind: the line dials, answers and hangs up, and tells what the far end
// did and how the call ended. The engine alone turns that into the event's
// progress (send_call.h, receive_call.h); lines/line_factory.h makes the
// line that `line =` names.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cas/engine/engine.h"
#include "platform/cas/pages/outgoing_pages.h"
#include "platform/cas/pages/pcx.h"
#include "platform/cas/records/codes.h"
#include "platform/cas/settings/settings.h"

namespace cas {

// Something the far end did. kPageLost: receiving, a page the caller sent
// was asked for again and never came whole. kTryFailed: sending through a
// line that makes its own tries (an office fax server), one of them failed
// and the line tries again by itself.
struct LineEvent {
  enum class What { kConnected, kPageSent, kPageReceived, kPageLost, kTryFailed };
  What what = What::kConnected;
  double seconds = 0;          // line time since the call began
  std::string remoteIdent;     // kConnected: as the far end gave it, maybe empty
  int pages = 0;               // kPageSent: pages of this call the far end confirmed
  std::int32_t pageBytes = 0;  // kPageSent: the page's bytes on the line
  std::optional<Bitmap> page;  // kPageReceived: the page, whole
  int vDpi = 196;              // kPageReceived: 196 fine, 98 normal
  Code code = kOk;             // kTryFailed: how that try ended
  std::string why;             // kTryFailed: the line's own words for it
  int calls = 0;               // kTryFailed: calls the line has made so far
};

// One call on the line, ours calling or answering.
class FaxCall {
 public:
  virtual ~FaxCall() = default;
  // Runs the call on by up to seconds of line time; less when the far end
  // did something.
  virtual void Run(double seconds) = 0;
  // Line time since the call began, dialling included.
  virtual double Now() const = 0;
  // What the far end did since the last time.
  virtual std::vector<LineEvent> TakeEvents() = 0;
  // Of a page going out that the far end has not confirmed yet: its bytes
  // on the line so far; nothing while there is none (or the line cannot
  // tell).
  virtual std::optional<std::int32_t> PageBytesOnLine() const { return std::nullopt; }
  virtual bool Done() const = 0;
  // The CAS code of how the call ended, dialling included.
  virtual Code Result() const = 0;
  // Ends the call at once (an abort, or nowhere to put what comes).
  virtual void HangUp() = 0;
  // A call on a real line runs at its own pace, whatever the time scale.
  virtual bool RealTime() const { return false; }
  // Whether the number is being dialled yet: a line with a queue of its own
  // (an office fax server) dials when the task's turn comes there.
  virtual bool Dialling() const { return true; }
  // Once done: the line's own words for how the call ended (a server's
  // reason), for the journal; empty when the code says it all.
  virtual std::string Why() const { return ""; }
  // Once done: whether the line made its tries itself, so that the queue
  // makes none (a server that gave up after its own redials).
  virtual bool TriedItself() const { return false; }
  // Once done: calls the line made in all; 0 when it does not count them.
  virtual int Calls() const { return 0; }
  // Once done: no call was made at all (the line could not be used now):
  // the task waits for its next try.
  virtual bool Untried() const { return false; }
};

// A call that rang in and was answered.
struct IncomingCall {
  std::unique_ptr<FaxCall> call;  // nothing: none was answered
  std::string callerNumber;       // as the line heard it, or empty
};

// A line that calls ring in on by themselves (a modem set to answer): the
// engine looks at it whenever the line is idle.
class RingWatch {
 public:
  virtual ~RingWatch() = default;
  // Looks without waiting: a call that has rung often enough, answered.
  virtual IncomingCall Answer() = 0;
  // A call is ringing that will be answered: sends wait for it.
  virtual bool Ringing() const = 0;
  // A send takes the line: the watch lets go of it until its next look.
  virtual void Release() = 0;
};

// A line that keeps a queue of its own serves the driver's queue by itself,
// on a thread of its own, from its start until it is destroyed.
class LineService {
 public:
  virtual ~LineService() = default;
  // Something changed in the queue (a task submitted, one cancelled).
  virtual void Wake() {}
};

class FaxLine {
 public:
  virtual ~FaxLine() = default;
  // Whether the line is there, at boot: empty, or one line for the boot
  // message (each task it then fails ends with the line's code).
  virtual std::string Check() const { return ""; }
  // A call that dials job's number and sends pages from FirstPageOf(job)
  // on; nothing happens on the line until it first runs. Nothing when the
  // call goes by the simulated exchange's script (call_scripts.h). folder:
  // where the line may keep files of its own for the call.
  virtual std::unique_ptr<FaxCall> Dial(const Job& job, const OutgoingPages& pages,
                                        const std::filesystem::path& folder) = 0;
  // A station of the simulated exchange calls in and sends stationPages
  // (CasDriver::SimulateIncoming, calls-in); nothing when the line has no
  // such stations, or the call goes by the script.
  virtual std::unique_ptr<FaxCall> Answer(const IncomingFax&, const OutgoingPages&, const std::filesystem::path&) {
    return nullptr;
  }
  // The watch of a line that hears calls by itself; nothing for one that
  // does not.
  virtual std::unique_ptr<RingWatch> Watch(const std::filesystem::path&) { return nullptr; }
  // A line that keeps a queue of its own (an office fax server: many jobs
  // at once, sent over its modems when their time comes) serves the sink
  // by itself: it takes the sends (LineSink::TakeSendsAhead) and brings in
  // what it receives; the engine then takes only what the fax device does
  // itself (scans, copies). Nothing for a line whose calls the engine runs.
  virtual std::unique_ptr<LineService> Serve(LineSink&) { return nullptr; }
};

// What the factory made of the settings' line.
struct LineChoice {
  std::unique_ptr<FaxLine> line;
  std::string unusable;  // without a line: why the configured one cannot be used, in one line
};
using LineMaker = std::function<LineChoice(const DriverSettings&)>;

}  // namespace cas
