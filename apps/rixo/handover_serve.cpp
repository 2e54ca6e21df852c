// The workstation's side of `rixo handover`: the monitor is handed the
// document through its entry, and what it did is the answer.
#include <filesystem>
#include <memory>

#include "apps/rixo/code_text.h"
#include "apps/rixo/commands.h"
#include "apps/rixo/workstation.h"
#include "monitor/installation.h"
#include "monitor/submit_document.h"
#include "platform/cas/driver/dos_names.h"
#include "queue/cas_call.h"
#include "queue/cas_error_text.h"
#include "common/page_list.h"
#include "platform/text/cp437.h"

namespace rixo {

namespace {

constexpr std::uint64_t kPageListBytes = sizeof(common::PageList);

std::string QueuedLine(int handle, const std::string& document, const std::string& destination) {
  return "Queued as event " + std::to_string(handle) + ": " + document + " to " + destination + "\n";
}

// What the monitor did while it had the request, seen from beside it: the
// tasks it submitted (INT 2Fh, function 01h) and the key it began to wait
// for (its error box). Installed for one hand-over; one inside another
// (served while the outer one's box waits) sees only its own.
class HandOverWatch {
 public:
  // tag: the request id, which goes to disk with the task submitted.
  HandOverWatch(Workstation& ws, ControlAnswer& answer, std::string document, std::optional<cas::RequestTag> tag)
      : ws_(ws), answer_(answer), document_(std::move(document)), seen_(std::make_shared<Seen>()) {
    pc::Machine& machine = ws.Machine();
    seen_->tag = std::move(tag);
    std::shared_ptr<Seen> seen = seen_;
    cas::CasDriver* driver = ws.Driver();
    previous_ = machine.InstallInterrupt(cas::kMultiplexInterrupt, [seen, driver, &machine](pc::RegisterRecord& regs) {
      const bool submits = regs.AH() == cas::kCasFunctionGroup && regs.AL() == cas::function::kSubmitTask;
      if (submits && seen->active && seen->tag && driver) {
        driver->TagNextSubmission(*seen->tag);
        seen->tag.reset();
      }
      machine.CallInterrupt(seen->previous, regs);
      if (submits && seen->active) seen->submitted = static_cast<std::int16_t>(regs.AX);
    });
    seen_->previous = previous_;
    ours_ = machine.Vector(cas::kMultiplexInterrupt);
    previousHook_ = ws.Environment().SetOutsideWaitHook([this] { return BoxWaits(); });
  }
  ~HandOverWatch() {
    seen_->active = false;
    pc::Machine& machine = ws_.Machine();
    if (machine.Vector(cas::kMultiplexInterrupt) == ours_) {
      machine.SetVector(cas::kMultiplexInterrupt, previous_);
      machine.Far().Withdraw(ours_);
    }
    ws_.Environment().SetOutsideWaitHook(std::move(previousHook_));
  }
  HandOverWatch(const HandOverWatch&) = delete;
  HandOverWatch& operator=(const HandOverWatch&) = delete;

  // After the entry returned: the answer, unless the box gave it already.
  void Conclude(const std::string& destination) {
    if (answer_.Sent()) return;
    if (seen_->submitted) return AnswerSubmission(*seen_->submitted, destination);
    AnswerNothingSubmitted();
  }

 private:
  struct Seen {
    bool active = true;
    pc::FarPtr previous = 0;
    std::optional<std::int16_t> submitted;
    std::optional<cas::RequestTag> tag;
  };

  // The requester hears of the refusal now, not when someone at the
  // workstation has pressed the key; the box is held on the screen for that
  // key, and its wait ends at once, so that the socket goes on being served
  // however many boxes wait.
  bool BoxWaits() {
    if (answer_.Sent()) return false;
    std::string shown;
    if (const auto top = ws_.Environment().TopWindow()) {
      for (const std::string& row : top->rows) shown += (shown.empty() || row.empty() ? "" : " ") + text::Cp437ToUtf8(row);
    }
    answer_.Err() << "rixo handover: TIVORA refused " << document_ << ": \"" << shown << "\"\n";
    answer_.Send(kHandoverBoxRefusal);
    return ws_.Environment().HoldTopWindow();
  }

  void AnswerSubmission(std::int16_t code, const std::string& destination) {
    if (code > 0) {
      answer_.Out() << QueuedLine(code, document_, destination);
      answer_.Send(kCommandOk);
      return;
    }
    answer_.Err() << "rixo handover: the fax driver refused " << document_ << ": " << code << " "
                  << CodeText(code) << "\n";
    answer_.Send(kHandoverDriverRefusal);
  }

  // The monitor passes over a missing or cut-off document without a word;
  // an error box on the plain DOS screen does not wait either.
  void AnswerNothingSubmitted() {
    const std::string dosPath = DocumentDosPath();
    const cas::HostName found = cas::FindHostName(ws_.Drives(), nullptr, dosPath);
    std::error_code ec;
    const std::uint64_t size = found.code == cas::kOk ? std::filesystem::file_size(found.host, ec) : 0;
    if (found.code != cas::kOk || found.isDirectory || ec) {
      answer_.Err() << "rixo handover: there is no document " << dosPath << "\n";
      answer_.Send(kHandoverNoDocument);
    } else if (size < kPageListBytes) {
      answer_.Err() << "rixo handover: " << dosPath << " holds " << size << " bytes, less than its "
                    << kPageListBytes << "-byte page list\n";
      answer_.Send(kHandoverNoDocument);
    } else {
      answer_.Err() << "rixo handover: TIVORA refused " << document_
                    << " (its message is on the workstation's DOS screen)\n";
      answer_.Send(kHandoverBoxRefusal);
    }
  }

  std::string DocumentDosPath() const {
    std::string rixo;
    for (const std::string& entry : ws_.Machine().MasterEnvironment())
      if (entry.rfind("RIXO=", 0) == 0) rixo = entry.substr(5);
    std::string path = rixo + "\\FAX\\" + document_;
    if (document_.find('.') == std::string::npos) path += ".FAX";
    return path;
  }

  Workstation& ws_;
  ControlAnswer& answer_;
  std::string document_;
  std::shared_ptr<Seen> seen_;
  pc::FarPtr previous_ = 0;
  pc::FarPtr ours_ = 0;
  std::function<bool()> previousHook_;
};

}  // namespace

void ServeHandover(Workstation& ws, const CommandWords& words, ControlAnswer& answer) {
  const std::vector<std::string>& args = words.operands;
  if (const std::string problem = HandoverProblem(args); !problem.empty()) {
    if (problem == "usage") return answer.Send(UsageError(*FindCommand("handover"), answer.Err()));
    answer.Err() << "rixo handover: " << problem << "\n";
    return answer.Send(kCommandUsage);
  }
  env::EnvServiceTable& services = ws.Environment().Services();
  env::EntryProc entry;
  if (services.EntryPresent(monitor::kMonitorEntry)) services.GetEntry(monitor::kMonitorEntry, entry);
  if (!entry) {
    answer.Err() << "rixo handover: the workstation runs, but TIVORA is not installed; nothing was handed over\n";
    return answer.Send(kHandoverNoMonitor);
  }
  // A request asked again is answered as the first time, and nothing more is queued.
  const std::string id = words.Text("--id");
  const std::optional<cas::Event> earlier = id.empty() || !ws.Driver() ? std::nullopt : ws.Driver()->FindRequest(id);
  if (earlier) {
    answer.Out() << QueuedLine(earlier->handle, earlier->request->document, earlier->request->destination);
    return answer.Send(kCommandOk);
  }
  std::optional<cas::RequestTag> tag;
  if (!id.empty()) tag.emplace(cas::RequestTag{id, args[0], args[1]});
  HandOverWatch watch(ws, answer, args[0], std::move(tag));
  // The destination comes as the shell writes it, and goes to the monitor
  // as the PC does; the answer says it as it came.
  entry(env::EntryArgs{pc::CountedString<255>(args[0]), pc::CountedString<255>(text::Utf8ToCp437(args[1]))});
  watch.Conclude(args[1]);
}

}  // namespace rixo
