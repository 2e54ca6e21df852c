/*
 * Drives the fax server line in repeated turns on one thread. Start launches the thread, Run
 * alternates Turn with a timed wait, and Wake or the destructor cuts that wait short. A turn makes
 * live calls of the sends it takes from the sink, advances them, then clears leftover jobs and
 * looks for received faxes. calls_ belongs to the thread until it is joined, so the mutex is there
 * for the wait flags.
 */
#include "platform/cas/lines/hylafax/hylafax_service.h"

#include <algorithm>
#include <set>

#include "platform/cas/engine/send_call.h"
#include "platform/cas/lines/hylafax/hylafax_reference.h"
#include "platform/cas/lines/hylafax/hylafax_send_call.h"

namespace cas::hylafax {

namespace {

// A send-later task goes to the server this long before its time at most;
// a later one waits in the workstation's queue until then.
constexpr std::int64_t kAheadSeconds = 7 * 24 * 3600;

}  // namespace

// Members are initialised in the order the class declares them, so folder_ and stop_ must stay
// declared before board_ and intake_, which are given them.
Service::Service(const DriverSettings& settings, FaxLine& line, LineSink& sink, Service** slot)
    : settings_(settings), line_(line), sink_(sink), slot_(slot), folder_(sink.LineFolder()),
      board_(settings, WorkstationPrefix(folder_.string()), stop_), intake_(settings, folder_) {
  *slot_ = this;
}

Service::~Service() {
  {
    // Setting stop_ under the mutex keeps it from falling between Run's check and its sleep, where
    // the notice would be lost until the poll time ran out.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  woken_.notify_all();
  // The join must come before calls_ is cleared, since a running Turn walks that list.
  if (thread_.joinable()) thread_.join();
  // The jobs go on at the server: the next start follows them again.
  calls_.clear();
  *slot_ = nullptr;
}

void Service::Start() { thread_ = std::thread([this] { Run(); }); }

void Service::Wake() {
  {
    std::lock_guard lock(mutex_);
    wake_ = true;
  }
  woken_.notify_all();
}

void Service::Run() {
  while (!stop_) {
    Turn();
    std::unique_lock lock(mutex_);
    // A Wake that came during the turn has left wake_ true, so the wait returns at once; several
    // such wakes make one extra turn.
    woken_.wait_for(lock, std::chrono::seconds(settings_.hylafax.pollSeconds), [this] { return stop_ || wake_; });
    wake_ = false;
  }
}

void Service::Turn() {
  const bool usable = !board_.Prefix().empty() && board_.BeginTurn();
  if (board_.Prefix().empty())
    sink_.LineTrouble(kDiskFull, "the fax server line cannot keep its files in " + folder_.string());
  else
    sink_.LineTrouble(usable ? kOk : board_.TroubleCode(), board_.Trouble());
  // Sends are taken even when the server is unusable: their calls then end as untried.
  for (const Job& job : sink_.TakeSendsAhead(kAheadSeconds)) Start(job);
  for (auto call = calls_.begin(); call != calls_.end() && !stop_;) {
    if ((*call)->ReportNow() && (*call)->Advance(0))
      ++call;
    else
      call = calls_.erase(call);
  }
  if (!usable || stop_) return;
  Reap();
  intake_.Turn(board_, sink_);
}

void Service::Start(const Job& job) {
  SendStart start = StartSend(line_, sink_, job, settings_);
  if (start.call) {
    calls_.push_back(std::move(start.call));
    return;
  }
  // With no call to follow, the task is finished here, or nothing would end it.
  sink_.Finish(job.handle, start.endsWith.value_or(kHardwareCommands));
}

std::unique_ptr<FaxCall> Service::Dial(const Job& job, const OutgoingPages& pages, const std::filesystem::path& folder) {
  return MakeSendCall(board_, sink_, job, pages, folder);
}

void Service::Reap() {
  std::set<std::string> wanted;
  // Jobs are matched by tag, not id: a reference still reading job 0 protects the server's job 12
  // if that carries its tag.
  for (const std::string& text : sink_.LineReferences())
    if (const std::optional<JobReference> reference = ParseReference(text)) wanted.insert(reference->tag);
  for (const JobState& job : board_.Ours())
    if ((job.phase == JobState::Phase::kWaiting || job.phase == JobState::Phase::kRunning) && !wanted.contains(job.tag))
      KillJob(board_.Session(), job.id);
}

}  // namespace cas::hylafax
