// `rixo cancel HANDLE`: a waiting task is cancelled, the event on the line
// aborted, through the running workstation or on its queue files.

#include "apps/rixo/code_text.h"
#include "apps/rixo/commands.h"
#include "apps/rixo/queue_files.h"
#include "apps/rixo/workstation.h"
#include "platform/text/cp437.h"
#include "queue/cas_error_text.h"

namespace rixo {

namespace {

constexpr int kExitNoSuchEvent = 5;
constexpr int kExitEnded = 6;

// The range is checked before the value is narrowed to 16 bits, so 65537 is refused instead of
// wrapping round to event 1. No operand, or more than one, gives nothing as well.
std::optional<std::uint16_t> HandleOf(const std::vector<std::string>& args) {
  if (args.size() != 1) return std::nullopt;
  const std::optional<std::int64_t> handle = WholeNumber(args[0], 1, cas::kLastHandle);
  if (!handle) return std::nullopt;
  return static_cast<std::uint16_t>(*handle);
}

// Both ways of cancelling end here, so the shell and the workstation give the same texts and exit
// codes. The driver is dereferenced unchecked: ws must have one.
int Cancel(Workstation& ws, std::uint16_t handle, std::ostream& out, std::ostream& err) {
  cas::CasDriver& driver = *ws.Driver();
  // Taken before the cancel, because both messages below tell of the status the event had until
  // then.
  const std::optional<cas::Event> before = driver.Snapshot(handle);
  if (!before) {
    err << "rixo cancel: no queue holds event " << handle << "\n";
    return kExitNoSuchEvent;
  }
  // Any refusal by the driver is told as an event that has ended, with the status from the
  // snapshot.
  if (driver.Cancel(handle) != cas::kOk) {
    const cas::Code status = before->Status();
    err << "rixo cancel: event " << handle << " has ended already ("
        << (status == cas::kCompleted ? "completed" : status == cas::kAborted ? "aborted"
                                                                              : CodeText(status))
        << ")\n";
    return kExitEnded;
  }
  // An event that was running is reported as aborted, one still waiting as cancelled.
  const bool wasRunning = cas::IsRunning(before->Status());
  out << (wasRunning ? "Aborted" : "Cancelled") << " event " << handle << ": "
      << text::Cp437ToUtf8(before->header.destinationName.Str()) << "\n";
  return kCommandOk;
}

int Usage(std::ostream& err) {
  return UsageError(*FindCommand("cancel"), err, "HANDLE is the number of an event, 1 to 32767, as rixo queue lists it");
}

}  // namespace

int RunCancel(const CommandCall& call) {
  const std::optional<std::uint16_t> handle = HandleOf(call.args);
  if (!handle) return Usage(call.err);
  // The lambda is the work on the queue files; the request carries the operand as typed, and
  // ServeCancel checks it again.
  return AskOrUseQueueFiles(call, RequestWords({}, call.args), cas::QueueAccess::kChange, [&](Workstation& ws) {
    // Mending the index is the driver's, at its boot, where it is told.
    if (ws.Driver()->QueueRebuilt()) {
      call.err << "rixo cancel: the queue's index (QUEUE.IDX) is missing or damaged; start the workstation, which "
                  "makes it again from the control files, and cancel there\n";
      // Returns before Cancel is reached, so nothing is cancelled while the index is in doubt.
      return kCommandNoAnswer;
    }
    return Cancel(ws, *handle, call.out, call.err);
  });
}

void ServeCancel(Workstation& ws, const CommandWords& words, ControlAnswer& answer) {
  const std::optional<std::uint16_t> handle = HandleOf(words.operands);
  if (!handle) return answer.Send(Usage(answer.Err()));
  // Must come before Cancel, which needs a driver.
  if (!ws.Driver()) {
    answer.Err() << "rixo cancel: this workstation runs without a fax driver\n";
    return answer.Send(kCommandNoAnswer);
  }
  answer.Send(Cancel(ws, *handle, answer.Out(), answer.Err()));
}

}  // namespace rixo
