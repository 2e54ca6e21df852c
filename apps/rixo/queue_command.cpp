// `rixo queue`: the waiting tasks, the event on the line and the last that
// ended, from the running workstation or, when none runs, from its files.
#include "apps/rixo/commands.h"
#include "apps/rixo/queue_files.h"
#include "apps/rixo/queue_listing.h"
#include "apps/rixo/workstation.h"

namespace rixo {

namespace {

// The journal is read for its last lines only; they hold the ended events
// among the tries.
constexpr std::size_t kJournalLinesRead = 200;

int List(Workstation& ws, std::ostream& out) {
  cas::CasDriver& driver = *ws.Driver();
  out << QueueListing(driver.Events(), cas::ReadJournal(driver.JournalPath(), kJournalLinesRead),
                      ws.Machine().Clock().EpochSeconds());
  return kCommandOk;
}

}  // namespace

int RunQueue(const CommandCall& call) {
  if (!call.args.empty()) return UsageError(*FindCommand("queue"), call.err, "no arguments are taken: " + call.args[0]);
  return AskOrUseQueueFiles(call, {}, [&call](Workstation& ws) { return List(ws, call.out); });
}

void ServeQueue(Workstation& ws, const CommandWords& words, ControlAnswer& answer) {
  if (!words.operands.empty()) return answer.Send(UsageError(*FindCommand("queue"), answer.Err()));
  if (!ws.Driver()) {
    answer.Err() << "rixo queue: this workstation runs without a fax driver\n";
    return answer.Send(kCommandNoAnswer);
  }
  answer.Send(List(ws, answer.Out()));
}

}  // namespace rixo
