// `rixo queue`: the waiting tasks, the event on the line and the last that
// ended, from the running workstation or, when none runs, from its files,
// which it only reads.
#include "apps/rixo/commands.h"
#include "apps/rixo/queue_files.h"
#include "apps/rixo/queue_listing.h"
#include "apps/rixo/workstation.h"
#include "platform/cas/mail/outbox.h"

namespace rixo {

namespace {

// The journal is read for its last lines only; they hold the ended events
// among the tries.
constexpr std::size_t kJournalLinesRead = 200;

// live: the running workstation's queue; else its files as its last run
// left them.
int List(Workstation& ws, bool live, std::ostream& out, std::ostream& err) {
  cas::CasDriver& driver = *ws.Driver();
  if (!live && driver.QueueRebuilt())
    err << "rixo queue: the queue's index (QUEUE.IDX) is missing or damaged; these events are read from their "
           "control files, and the workstation makes the index again at its next start\n";
  // A line that cannot be used keeps every send waiting: said first.
  if (const std::string trouble = driver.LineTrouble(); !trouble.empty()) out << "Line: " << trouble << "\n";
  out << QueueListing(driver.Events(), cas::ReadJournal(driver.JournalPath(), kJournalLinesRead),
                      ws.Machine().Clock().EpochSeconds(), live);
  // The workstation's mails that sendmail has not taken yet (the journal's
  // mail lines say why).
  const cas::Outbox mails(driver.JournalPath().parent_path() / cas::kMailFolderName);
  if (const std::size_t waiting = mails.Count(); waiting > 0)
    out << "Mail: " << waiting << (waiting == 1 ? " mail waits" : " mails wait") << " for sendmail in "
        << mails.Folder().string() << "\n";
  return kCommandOk;
}

}  // namespace

int RunQueue(const CommandCall& call) {
  if (!call.args.empty()) return UsageError(*FindCommand("queue"), call.err, "no arguments are taken: " + call.args[0]);
  return AskOrUseQueueFiles(call, {}, cas::QueueAccess::kLook,
                            [&call](Workstation& ws) { return List(ws, false, call.out, call.err); });
}

void ServeQueue(Workstation& ws, const CommandWords& words, ControlAnswer& answer) {
  if (!words.operands.empty()) return answer.Send(UsageError(*FindCommand("queue"), answer.Err()));
  if (!ws.Driver()) {
    answer.Err() << "rixo queue: this workstation runs without a fax driver\n";
    return answer.Send(kCommandNoAnswer);
  }
  answer.Send(List(ws, true, answer.Out(), answer.Err()));
}

}  // namespace rixo
