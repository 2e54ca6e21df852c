// A send over the simulated exchange as it happens: dialling, then our
// endpoint and the remote station's talking T.30 block by block; each page
// is drawn when T.4 reaches it.
#include <cstdio>
#include <ctime>
#include <system_error>
#include <utility>

#include "platform/cas/t30/call_line.h"
#include "platform/cas/pages/documents.h"
#include "platform/cas/t30/t30_call.h"
#include "platform/cas/t30/t30_calls.h"
#include "platform/cas/lines/t30_send.h"
#include "platform/cas/pages/text_page.h"

namespace cas {

namespace {

std::filesystem::path StandInFile(const std::filesystem::path& folder, std::uint16_t handle) {
  return LineFile(folder, 'T', handle);
}

// The first Advance reports the dialling and makes the line; each one then runs the line and turns
// its moments into progress. Advance and ReportNow return false once the call is over, and ended_
// keeps later calls away from line_, which End has destroyed.
class T30SendCall : public LiveCall {
 public:
  T30SendCall(LineSink& sink, const Job& job, const DriverSettings& settings, const RemoteStation& station,
              DocumentPlan plan, LineHooks hooks)
      : sink_(sink), job_(job), settings_(settings), station_(station), plan_(std::move(plan)), hooks_(std::move(hooks)),
        font_(PageFont(settings.fontFile, settings.linesPerPage)),
        feed_(static_cast<int>(plan_.pages.size()),
              [this](int index) { return DrawPlannedPage(plan_, index, settings_.linesPerPage, font_.get()); },
              HeaderOf(sink, settings.faxIdentification, job.senderName.empty() ? settings.senderName : job.senderName), font_.get()),
        folder_(sink.LineFolder()) {}
  ~T30SendCall() override {
    std::error_code ec;
    std::filesystem::remove(StandInFile(folder_, job_.handle), ec);
  }

  bool Advance(double lineSeconds) override;
  bool ReportNow() override;
  double LineSeconds() const override { return seconds_; }
  bool RealTime() const override { return !settings_.modemDevice.empty(); }

 private:
  bool Connect();
  bool Handle(const T30Moment& m);
  bool Report(const Progress& p);
  bool End(Code code);
  void DropAfter(int pagesConfirmed, double now);

  LineSink& sink_;
  Job job_;
  DriverSettings settings_;
  RemoteStation station_;
  DocumentPlan plan_;
  LineHooks hooks_;
  // Declared ahead of feed_, which is given the raw font pointer and whose drawing reads plan_,
  // settings_ and font_: members are built in this order.
  std::unique_ptr<TextFont> font_;
  PageFeed feed_;
  std::filesystem::path folder_;
  // Declared after feed_, so it is destroyed first: its end holds a pointer to the feed.
  std::unique_ptr<CallLine> line_;
  double seconds_ = 0;
  double connectedAt_ = 0;
  bool started_ = false, connected_ = false, ended_ = false;
  int confirmed_ = 0;  // pages of this call
  Progress progress_;
};

// Both the index of the first page to send and the number of pages reported as done before it; a
// negative firstPage counts as 0.
int FirstIndex(const Job& job) { return std::max(job.firstPage, 0); }

bool T30SendCall::Report(const Progress& p) {
  // When the sink refuses, ended_ is set and the sink gets no Finish. line_ is still null if it is
  // the dialling report that is refused.
  if (sink_.Report(job_.handle, p)) return true;
  // Aborted: hang up.
  if (line_) line_->HangUp();
  ended_ = true;
  return false;
}

bool T30SendCall::End(Code code) {
  line_->Finish();
  // The line goes before the sink hears of the end: destroying a simulated one gives the station's
  // file its final name.
  line_.reset();
  ended_ = true;
  sink_.Finish(job_.handle, code);
  return false;
}

bool T30SendCall::Connect() {
  T30End ours = OurEnd(settings_);
  ours.feed = &feed_;
  ours.firstPage = FirstIndex(job_);
  ours.standIn = StandInFile(folder_, job_.handle);
  line_ = settings_.modemDevice.empty()
              ? SimulatedSendLine(settings_, ours, station_.ident, NextRemoteFile(folder_, job_.handle),
                                  hooks_.refusePage)
              : ModemSendLine(settings_, ours, job_.dialString);
  // SimulatedSendLine returns a line in every case, so only the modem's can be null; a simulated
  // link that fails shows later, through Done and Result.
  if (line_) return true;
  ended_ = true;
  sink_.Finish(job_.handle, kAccessDenied);
  return false;
}

// The station fails at the Nth page of each call, so that a call resumed
// after the confirmed pages gets further than the one before it.
void T30SendCall::DropAfter(int pagesConfirmed, double now) {
  if (station_.behaviour != StationBehaviour::kFailsAtPage) return;
  // With failPage 2 nothing happens at the connection (0 + 1); the first confirmed page (1 + 1)
  // sets the drop 3 s later, during the second.
  if (pagesConfirmed + 1 == station_.failPage) line_->DropAt(now + kDropAfter);
}

bool T30SendCall::Handle(const T30Moment& m) {
  const double now = m.seconds;
  if (m.what == T30Moment::What::kConnected) {
    connected_ = true;
    connectedAt_ = now;
    progress_.status = kSending;
    progress_.remoteIdent = m.remoteIdent.empty() ? "?" : m.remoteIdent;
    progress_.totalPages = feed_.Pages();
    progress_.pagesDone = FirstIndex(job_);
    progress_.fileIndex = plan_.pages[static_cast<std::size_t>(FirstIndex(job_))].fileIndex;
    progress_.fileBytes = 0;
    DropAfter(0, now);
    return Report(progress_);
  }
  // m.pages counts this call's pages; a count no higher than confirmed_ has been dealt with, and
  // would add its bytes twice.
  if (m.what != T30Moment::What::kPageSent || m.pages <= confirmed_) return true;
  confirmed_ = m.pages;
  // Starting at index 2 with pages enough, the first confirmed page gives 2 + 1 - 1 = 2, and
  // pagesDone becomes 3.
  const int index = std::min(FirstIndex(job_) + m.pages, feed_.Pages()) - 1;
  const int file = plan_.pages[static_cast<std::size_t>(index)].fileIndex;
  if (file != progress_.fileIndex) progress_.fileBytes = 0;
  progress_.fileIndex = file;
  progress_.fileBytes += m.pageBytes;
  progress_.pagesDone = index + 1;
  progress_.connectSeconds = static_cast<int>(now - connectedAt_);
  DropAfter(m.pages, now);
  return Report(progress_);
}

bool T30SendCall::Advance(double lineSeconds) {
  if (ended_) return false;
  if (!started_) {
    started_ = true;
    Progress dialled;
    dialled.status = kDialled;
    dialled.pagesDone = FirstIndex(job_);
    dialled.totalPages = feed_.Pages();
    if (!Report(dialled)) return false;
    if (!Connect()) return false;
  }
  line_->Run(lineSeconds);
  seconds_ = line_->Now();
  // Handled before the end is looked at, so that pages confirmed in this same run count in the
  // test for a short call.
  for (const T30Moment& m : line_->TakeMoments())
    if (!Handle(m)) return false;
  if (feed_.Failed()) {
    line_->HangUp();
    return End(kBadPcxHeader);
  }
  if (!line_->Done()) return true;
  // A far end that said goodbye to a page it refused has not had the fax:
  // the task goes again from that page.
  const Code code = line_->Result();
  // Of 5 pages from index 1, 3 confirmed give 1 + 3 = 4 < 5, so a completed call is told as
  // kLineDead.
  const bool short_ = code == kCompleted && FirstIndex(job_) + confirmed_ < feed_.Pages();
  return End(short_ ? kLineDead : code);
}

bool T30SendCall::ReportNow() {
  if (ended_) return false;
  if (!connected_) return true;
  // A copy: the bytes of a page still going out are for this report only, as Handle adds the whole
  // page to progress_ once it is confirmed.
  Progress p = progress_;
  p.connectSeconds = static_cast<int>(seconds_ - connectedAt_);
  // The page on the line, while it is one this call has not had confirmed.
  if (feed_.PagesDrawn() > confirmed_) {
    const int index = std::min(FirstIndex(job_) + confirmed_, feed_.Pages() - 1);
    const int file = plan_.pages[static_cast<std::size_t>(index)].fileIndex;
    if (file != p.fileIndex) p.fileBytes = 0;
    p.fileIndex = file;
    p.fileBytes += feed_.PageBytesSent();
  }
  return Report(p);
}

}  // namespace

namespace {

// Dialling takes its seconds of silence, then the two endpoints talk; our
// end is the caller or the answerer.
class SimulatedLine : public CallLine {
 public:
  SimulatedLine(const DriverSettings& settings, const T30End& caller, const T30End& answerer, bool oursCalls)
      : settings_(settings), caller_(caller), answerer_(answerer), oursCalls_(oursCalls),
        dial_(oursCalls ? kDialSeconds : 0) {}
  // The station writes the fax it receives as the pages come, and goes over
  // the file again when the call ends; only then is it kept under its name.
  SimulatedLine(const DriverSettings& settings, const T30End& ours, const T30End& station,
                std::filesystem::path kept)
      : SimulatedLine(settings, ours, station, true) {
    kept_ = std::move(kept);
  }
  ~SimulatedLine() override {
    // The ends that write the file must be gone before it is renamed. Failures go into ec, not out
    // of the destructor.
    link_.reset();
    std::error_code ec;
    if (!kept_.empty() && std::filesystem::exists(answerer_.receiveFile, ec))
      std::filesystem::rename(answerer_.receiveFile, kept_, ec);
  }
  // Spends the seconds on dialling first and the rest on talking, so one call can do both. It may
  // overrun by part of a 20 ms block, and returns early when a moment comes.
  void Run(double seconds) override {
    const double until = Now() + seconds;
    if (!link_) {
      dialled_ = std::min(until, dial_);
      if (dialled_ < dial_) return;
      link_ = SimulatedLink(settings_, caller_, answerer_);
      made_ = link_->Ready();
      if (!made_) return;
    }
    while (Now() < until && !link_->Done(oursCalls_)) {
      if (dropAt_ >= 0 && Now() >= dropAt_) link_->Drop();
      link_->Step();
      for (T30Moment& m : link_->TakeMoments(oursCalls_)) {
        // The link's clock starts at 0 when dialling is over; adding dial_ puts the moment on the
        // same clock as Now() and DropAt.
        m.seconds += dial_;
        moments_.push_back(std::move(m));
      }
      // Stops at the block that brought a moment, so that the owner can answer it, with DropAt for
      // one, before the line runs on.
      if (!moments_.empty()) break;
    }
  }
  double Now() const override { return link_ ? dial_ + link_->Now() : dialled_; }
  // A link that was not ready counts as done at once, with kAccessDenied as its result.
  bool Done() const override { return link_ && (!made_ || link_->Done(oursCalls_)); }
  Code Result() const override { return made_ ? link_->Result(oursCalls_) : kAccessDenied; }
  std::vector<T30Moment> TakeMoments() override { return std::exchange(moments_, {}); }
  void HangUp() override {
    if (link_) link_->HangUp();
  }
  void DropAt(double seconds) override { dropAt_ = seconds; }
  void Finish() override {
    if (!link_) return;
    // Gives the other end up to 60 s of line time. A link that was not ready has both ends marked
    // done, so it is not stepped here.
    for (double until = link_->Now() + 60; !link_->Done(!oursCalls_) && link_->Now() < until;) link_->Step();
  }

 private:
  DriverSettings settings_;
  T30End caller_, answerer_;
  bool oursCalls_;
  double dial_;
  std::unique_ptr<T30Link> link_;
  double dialled_ = 0;
  double dropAt_ = -1;
  bool made_ = false;
  std::vector<T30Moment> moments_;
  std::filesystem::path kept_;
};

}  // namespace

std::unique_ptr<CallLine> SimulatedSendLine(const DriverSettings& settings, const T30End& ours,
                                            const std::string& stationIdent, const std::filesystem::path& remoteFile,
                                            std::function<bool(int)> refusePage) {
  T30End station;
  station.ident = stationIdent;
  station.refusePage = std::move(refusePage);
  station.receiveFile = remoteFile;
  // Same folder, with W in place of the first letter: A00003.TIF is written as W00003.TIF until
  // the line is destroyed.
  station.receiveFile.replace_filename("W" + remoteFile.filename().string().substr(1));
  // What a cut-off call left half written; the file kept is another's.
  std::error_code ec;
  std::filesystem::remove(station.receiveFile, ec);
  return std::make_unique<SimulatedLine>(settings, ours, station, remoteFile);
}

std::unique_ptr<CallLine> SimulatedAnswerLine(const DriverSettings& settings, const T30End& ours, const T30End& station) {
  // The station is the caller here, so dialling takes no time and the moments and result are those
  // of our answering end.
  return std::make_unique<SimulatedLine>(settings, station, ours, false);
}

T30End OurEnd(const DriverSettings& settings) {
  T30End ours;
  ours.ident = settings.faxIdentification;
  ours.ecm = settings.ecm;
  ours.lineSpeed = settings.lineSpeed;
  return ours;
}

std::filesystem::path LineFile(const std::filesystem::path& folder, char letter, std::uint16_t number) {
  char name[16];
  // Letter T and number 7 give T00007.TIF. A 16-bit number has at most five digits, so the name
  // fits.
  std::snprintf(name, sizeof name, "%c%05u.TIF", letter, static_cast<unsigned>(number));
  return folder / name;
}

std::unique_ptr<T30Link> SimulatedLink(const DriverSettings& settings, T30End caller, T30End answerer) {
  // Both ends work from the same settings, whatever they came with.
  caller.ecm = answerer.ecm = settings.ecm;
  caller.lineSpeed = answerer.lineSpeed = settings.lineSpeed;
  return std::make_unique<T30Link>(caller, answerer, LineTypeNamed(settings.lineType, settings.lineNoise));
}

PageHeader HeaderOf(const LineSink& sink, const std::string& faxIdentification, const std::string& senderName) {
  PageHeader header{faxIdentification, senderName, {}};
  if (const std::optional<pc::DateTime> now = sink.ClockTime()) {
    header.when = *now;
  } else {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // tm counts years from 1900 and months from 0, so 100 and 0 become year 2000, month 1.
    header.when = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
  }
  return header;
}

DocumentPlan PlanSend(const Job& job, const DriverSettings& settings) {
  DocumentPlan plan = PlanDocuments(job.files, settings.linesPerPage);
  if (plan.code == kOk && plan.pages.empty()) plan.code = kNoFiles;
  // A first page just past the end passes here, and MakeT30SendCall then makes no call: of 3
  // pages, 3 passes and 4 is kBadParameter.
  if (plan.code == kOk && FirstIndex(job) > static_cast<int>(plan.pages.size())) plan.code = kBadParameter;
  return plan;
}

std::unique_ptr<LiveCall> MakeT30SendCall(LineSink& sink, const Job& job, const DriverSettings& settings,
                                          const RemoteStation& station, const LineHooks& hooks) {
  DocumentPlan plan = PlanSend(job, settings);
  if (plan.code != kOk || FirstIndex(job) >= static_cast<int>(plan.pages.size())) return nullptr;
  return std::make_unique<T30SendCall>(sink, job, settings, station, std::move(plan), hooks);
}

}  // namespace cas
