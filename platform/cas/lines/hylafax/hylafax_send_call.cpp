#include "platform/cas/lines/hylafax/hylafax_send_call.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <mutex>
#include <utility>

#include "platform/cas/lines/hylafax/hylafax_codes.h"
#include "platform/cas/lines/hylafax/hylafax_reference.h"
#include "platform/cas/pages/fax_tiff.h"

namespace cas::hylafax {

namespace {

using Clock = std::chrono::steady_clock;

// A job the server has made but not yet taken up is held that way only for
// a moment; one that stays so was left behind by a session that went.
constexpr auto kLongestSuspended = std::chrono::seconds(60);
// The server gives a job up this long after its send time.
constexpr int kKillMinutes = 24 * 60;
// A job refused before it was made is asked for again at the next turns
// this often before the task waits for its next try: hfaxd refuses a JNEW
// while another session takes a job number at the same moment.
constexpr int kRefusalsAskedAgain = 5;

// The dial string as the server's dialing rules take it: tone and pulse
// letters, waits and flashes are the modem line's, not the server's.
std::string ServerNumber(const std::string& dial) {
  std::string number;
  for (const char c : dial)
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == ',' || c == '*' || c == '#') number += c;
  return number;
}

class SendCall : public FaxCall {
 public:
  SendCall(ServerBoard& board, LineSink& sink, const Job& job, const OutgoingPages& pages,
           std::filesystem::path folder)
      : board_(board), sink_(sink), job_(job), pages_(pages), folder_(std::move(folder)),
        reference_(ParseReference(job.lineReference)), maybeMade_(reference_ && reference_->job == 0) {}

  void Run(double) override;
  double Now() const override { return std::chrono::duration<double>(Clock::now() - start_).count(); }
  std::vector<LineEvent> TakeEvents() override { return std::exchange(events_, {}); }
  bool Done() const override { return done_; }
  Code Result() const override { return result_; }
  void HangUp() override;
  bool RealTime() const override { return true; }
  bool Dialling() const override { return dialling_; }
  std::string Why() const override { return why_; }
  bool TriedItself() const override { return triedItself_; }
  int Calls() const override { return calls_; }
  bool Untried() const override { return untried_; }

 private:
  bool MakeReference();
  // The tagged job a search found, or a new one.
  void FindOrSubmit();
  void Submit();
  void Follow(const JobState& state);
  void Sent(int pages, const std::string& remote);
  int PagesSentOf(int job);
  void End(Code code, std::string why);
  void WaitsUntried(Code code, std::string why);
  std::optional<std::vector<std::uint8_t>> Document();
  JobRequest Request() const;

  ServerBoard& board_;
  LineSink& sink_;
  Job job_;
  const OutgoingPages& pages_;
  std::filesystem::path folder_;
  Clock::time_point start_ = Clock::now();
  std::optional<JobReference> reference_;
  bool maybeMade_;            // the job may be on the server, its id not known yet
  bool counted_ = false;      // the job's earlier tries are known, not told again
  std::optional<Clock::time_point> suspendedSince_;
  std::vector<LineEvent> events_;
  std::size_t documentBytes_ = 0;
  int documentPages_ = 0;
  int pagesSent_ = 0;
  bool connected_ = false;
  bool dialling_ = false;
  bool done_ = false, triedItself_ = false, untried_ = false;
  int calls_ = 0;
  int refusedBeforeJob_ = 0;
  Code result_ = kCompleted;
  std::string why_;
};

void SendCall::Run(double) {
  if (done_) return;
  if (!board_.Usable()) {
    // Nothing of it on the server: the task waits for its next try. A job
    // that is there waits there for the server to come back.
    if (!reference_ || (reference_->job == 0 && !maybeMade_)) WaitsUntried(board_.TroubleCode(), board_.Trouble());
    return;
  }
  if (!reference_ && !MakeReference()) return;
  if (reference_->job == 0) return FindOrSubmit();
  const JobState* state = board_.Find(reference_->job);
  if (!state || state->tag != reference_->tag)
    return End(kLineDead, "the fax server " + board_.Server() + " no longer knows job " +
                              std::to_string(reference_->job) + ": whether the fax went out is not known");
  Follow(*state);
}

bool SendCall::MakeReference() {
  reference_ = JobReference{0, NewTag(board_.Prefix(), job_.handle)};
  if (sink_.KeepLineReference(job_.handle, ReferenceText(*reference_))) return true;
  reference_.reset();
  WaitsUntried(kDiskFull, "the send's fax server job could not be noted in the queue");
  return false;
}

void SendCall::FindOrSubmit() {
  const JobState* found = board_.Tagged(reference_->tag);
  if (found && found->letter == 'T' && found->dials == 0) {
    // Just submitted, or left behind unsubmitted by a session that went:
    // the next turns tell.
    if (!suspendedSince_) suspendedSince_ = Clock::now();
    if (Clock::now() - *suspendedSince_ < kLongestSuspended) return;
    board_.Session().Command("JDELE " + std::to_string(found->id));
    found = nullptr;
  }
  if (!found) return Submit();
  reference_->job = found->id;
  // Not written: the tag finds it again, as it found it now.
  sink_.KeepLineReference(job_.handle, ReferenceText(*reference_));
  Follow(*found);
}

JobRequest SendCall::Request() const {
  const DriverSettings& settings = board_.Settings();
  JobRequest request;
  request.number = ServerNumber(job_.dialString);
  request.tag = reference_->tag;
  request.modem = settings.hylafax.modem;
  request.sendTime = ServerSendTime(job_.sendAt, sink_.ClockTime() ? pc::Clock::ToEpoch(*sink_.ClockTime()) : 0,
                                    static_cast<std::int64_t>(std::time(nullptr)));
  // The server takes no job without a sender.
  request.fromUser = !job_.senderName.empty() ? job_.senderName : !settings.senderName.empty() ? settings.senderName : board_.User();
  request.toUser = job_.destinationName;
  request.maxTries = settings.tries;
  request.maxDials = settings.tries * (settings.dialRetries + 1);
  request.retryMinutes = settings.retryMinutes;
  request.killMinutes = kKillMinutes;
  return request;
}

void SendCall::Submit() {
  const std::optional<std::vector<std::uint8_t>> tiff = Document();
  if (!tiff) return WaitsUntried(kDiskFull, "the pages could not be made into a TIFF in " + folder_.string());
  Client& client = board_.Session();
  int made = 0;
  maybeMade_ = true;
  if (const std::optional<int> id = SubmitJob(client, Request(), *tiff, &made)) {
    reference_->job = *id;
    counted_ = true;
    // Not written: the tag finds it again.
    sink_.KeepLineReference(job_.handle, ReferenceText(*reference_));
    return;
  }
  // The connection went: a job the server took is found by its tag next
  // turn, and one it never had (it drops an unsubmitted job with the
  // session) is made again then.
  if (!client.Connected()) {
    maybeMade_ = made > 0;
    return;
  }
  maybeMade_ = false;
  if (made == 0 && ++refusedBeforeJob_ < kRefusalsAskedAgain) return;
  const std::string why = "the fax server refused the job: " + client.Why();
  if (FailureCode(client.Why()) == kBadPhoneNumber) return End(kBadPhoneNumber, why);
  WaitsUntried(kHardwareCommands, why);
}

void SendCall::Follow(const JobState& state) {
  const int calls = std::max(state.dials, 0);
  if (!counted_) {
    // A job found again: its earlier tries were told before.
    counted_ = true;
    calls_ = calls;
  }
  dialling_ = state.phase == JobState::Phase::kRunning;
  if (state.phase == JobState::Phase::kWaiting && calls > calls_ && !state.status.empty()) {
    LineEvent failed;
    failed.what = LineEvent::What::kTryFailed;
    failed.seconds = Now();
    failed.code = FailureCode(state.status);
    failed.why = "the fax server: " + state.status;
    failed.calls = calls;
    events_.push_back(std::move(failed));
  }
  calls_ = std::max(calls_, calls);
  // The remote station, once the server has it in the job's file, comes
  // with the call's first page: the event takes it when it connects.
  if (state.phase == JobState::Phase::kRunning) {
    const int done = std::max(state.pagesDone, PagesSentOf(state.id));
    if (done > pagesSent_) Sent(done, connected_ ? "" : JobFileField(board_.Session(), state.id, "csi").value_or(""));
  }
  if (state.phase == JobState::Phase::kDone) {
    Sent(std::max(state.pagesDone, state.pagesTotal), JobFileField(board_.Session(), state.id, "csi").value_or(""));
    return End(kCompleted, "");
  }
  if (state.phase == JobState::Phase::kFailed) {
    if (state.pagesDone > pagesSent_) Sent(state.pagesDone, JobFileField(board_.Session(), state.id, "csi").value_or(""));
    End(FailureCode(state.status), "the fax server: " + (state.status.empty() ? "the job failed" : state.status));
  }
}

int SendCall::PagesSentOf(int job) {
  // A session's listing shows a job as faxq last told hfaxd of it, and it
  // tells no pages while the call goes on: they are in the job's own file.
  const std::string pages = JobFileField(board_.Session(), job, "npages").value_or("");
  int count = 0;
  std::from_chars(pages.data(), pages.data() + pages.size(), count);
  return count;
}

void SendCall::Sent(int pages, const std::string& remote) {
  if (!connected_) {
    connected_ = true;
    LineEvent connected;
    connected.seconds = Now();
    connected.remoteIdent = remote;
    events_.push_back(std::move(connected));
  }
  LineEvent sent;
  sent.what = LineEvent::What::kPageSent;
  sent.seconds = Now();
  sent.pages = pages;
  const int more = pages - pagesSent_;
  sent.pageBytes = documentPages_ > 0 ? static_cast<std::int32_t>(documentBytes_ * more / documentPages_) : 0;
  pagesSent_ = pages;
  events_.push_back(std::move(sent));
}

void SendCall::HangUp() {
  if (done_) return;
  // A job the server cannot be told of now is killed once it can be: the
  // line kills every job of the workstation that no task is waiting for.
  if (reference_ && reference_->job > 0 && board_.Session().Connected()) KillJob(board_.Session(), reference_->job);
  End(kAborted, "");
}

void SendCall::End(Code code, std::string why) {
  done_ = true;
  triedItself_ = true;
  dialling_ = false;
  result_ = code;
  why_ = std::move(why);
}

void SendCall::WaitsUntried(Code code, std::string why) {
  End(code, std::move(why));
  triedItself_ = false;
  untried_ = true;
}

// The pages from the task's first on, one TIFF Class F in memory; the file
// it is made in goes at once.
std::optional<std::vector<std::uint8_t>> SendCall::Document() {
  const int first = FirstPageOf(job_);
  const int count = pages_.Count() - first;
  const std::filesystem::path file = folder_ / ("H" + std::to_string(job_.handle) + ".TIF");
  std::mutex drawing;  // one page drawn at a time: the font is shared
  const bool written = count > 0 && WriteFaxTiff(file, static_cast<std::size_t>(count), [&](std::size_t i) {
    std::lock_guard lock(drawing);
    std::optional<Bitmap> page = pages_.Draw(first + static_cast<int>(i));
    return page ? std::make_unique<BitmapChanges>(std::move(*page)) : std::unique_ptr<BitmapChanges>();
  });
  std::optional<std::vector<std::uint8_t>> bytes;
  if (written) {
    std::ifstream in(file, std::ios::binary);
    bytes.emplace(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::error_code ec;
  std::filesystem::remove(file, ec);
  if (!bytes || bytes->empty()) return std::nullopt;
  documentBytes_ = bytes->size();
  documentPages_ = count;
  return bytes;
}

}  // namespace

std::unique_ptr<FaxCall> MakeSendCall(ServerBoard& board, LineSink& sink, const Job& job, const OutgoingPages& pages,
                                      const std::filesystem::path& folder) {
  return std::make_unique<SendCall>(board, sink, job, pages, folder);
}

std::string ServerSendTime(std::int64_t sendAt, std::int64_t machineNow, std::int64_t realNow) {
  if (sendAt <= 0 || sendAt <= machineNow) return "NOW";
  const std::time_t when = static_cast<std::time_t>(realNow + (sendAt - machineNow));
  std::tm utc{};
  gmtime_r(&when, &utc);
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d%H%M", &utc);
  return text;
}

}  // namespace cas::hylafax
