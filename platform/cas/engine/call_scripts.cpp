/*
 * Works out the whole course of a simulated call beforehand, as steps that the runner later
 * applies to the queue. A step's line time passes before it takes effect, so a report states what
 * holds at the end of its time. Scripts end with a finish step, except ScanScript's: its last step
 * fetches the page, and the runner then puts ScanDelivery's script in its place. Nothing here
 * touches the queue.
 */
#include "platform/cas/engine/call_scripts.h"

#include <algorithm>

#include "platform/cas/pages/documents.h"
#include "platform/cas/pages/pcx.h"

namespace cas {

namespace {

constexpr double kDialSeconds = 4, kBusyPause = 20, kHandshake = 8, kNoAnswer = 45, kPageOverhead = 2, kHangUp = 2;

LineStep Report(double seconds, const Progress& p, bool onReceived = false) {
  LineStep step;
  step.lineSeconds = seconds;
  step.progress = p;
  step.onReceived = onReceived;
  return step;
}

LineStep Finish(double seconds, Code status, bool onReceived = false) {
  LineStep step;
  step.action = LineStep::Action::kFinish;
  step.lineSeconds = seconds;
  step.status = status;
  step.onReceived = onReceived;
  return step;
}

Progress WithStatus(Code status) {
  Progress p;
  p.status = status;
  return p;
}

// 36000 bytes at 14400 bits a second take 20 seconds, 22 with the overhead. lineSpeed must not be
// 0.
double PageSeconds(std::int32_t bytes, int lineSpeed) { return kPageOverhead + bytes * 8.0 / lineSpeed; }

// Each redial reports dialled again, with the pages it had.
void AddBusyDials(CallScript& s, const DriverSettings& settings, const Progress& dialled) {
  // Each redial costs 24 seconds, dialling and pause together: with 3 retries these steps take 3 *
  // 24 + 4 = 76 seconds, with none just 4.
  for (int attempt = 0; attempt < settings.dialRetries; ++attempt)
    s.push_back(Report(kDialSeconds + kBusyPause, dialled));
  s.push_back(Finish(kDialSeconds, kDialRetries));
}

// Connected: the pages from the first one not yet confirmed, one after the
// other, then hang up; or the line drops during the page of the call the
// station fails at.
void AddPages(CallScript& s, const std::vector<Page>& pages, int firstPage, const RemoteStation& station,
              int lineSpeed) {
  // One running total; each Report copies it, so earlier steps keep their own figures.
  Progress p = WithStatus(kSending);
  p.remoteIdent = station.ident;
  p.totalPages = static_cast<int>(pages.size());
  p.pagesDone = firstPage;
  s.push_back(Report(kHandshake, p));
  // Kept in fractions and cut to whole seconds only for each report: two pages of 5.6 seconds give
  // 11, not 10.
  double connected = 0;
  for (std::size_t i = static_cast<std::size_t>(firstPage); i < pages.size(); ++i) {
    const double seconds = PageSeconds(pages[i].bytes, lineSpeed);
    // failPage counts the pages of this call, not of the documents: with firstPage 2 and failPage
    // 1 the line drops on the third page, index 2.
    const int pageOfCall = static_cast<int>(i) - firstPage + 1;
    if (station.behaviour == StationBehaviour::kFailsAtPage && station.failPage == pageOfCall) {
      // No report goes out for this page, so pagesDone stays at the pages confirmed before it.
      s.push_back(Finish(seconds / 2, kLineDead));
      return;
    }
    connected += seconds;
    if (pages[i].fileIndex != p.fileIndex) p.fileBytes = 0;
    p.fileIndex = pages[i].fileIndex;
    p.fileBytes += pages[i].bytes;
    p.pagesDone = static_cast<int>(i) + 1;
    p.connectSeconds = static_cast<int>(connected);
    s.push_back(Report(seconds, p));
  }
  s.push_back(Finish(kHangUp, kCompleted));
}

}  // namespace

CallScript SendScript(const Job& job, const DriverSettings& settings) {
  CallScript s;
  const DocumentPages pages = PaginateDocuments(job.files, settings.linesPerPage);
  if (pages.code != kOk) {
    s.push_back(Finish(0, pages.code));
    return s;
  }
  if (IsLocalCopy(job.dialString)) {
    // A copy on the fax device itself: no number, no line.
    RemoteStation device{"", StationBehaviour::kAnswers, settings.faxIdentification, 0};
    AddPages(s, pages.pages, 0, device, settings.lineSpeed);
    // AddPages put the handshake time on its first step; a copy has no station to wait for.
    s.front().lineSeconds = 1;
    return s;
  }
  const RemoteStation& station = StationFor(settings, job.dialString);
  // A firstPage past the end becomes the page count, and AddPages then sends no page and hangs up
  // as completed.
  const int firstPage = std::clamp(job.firstPage, 0, static_cast<int>(pages.pages.size()));
  Progress dialled = WithStatus(kDialled);
  dialled.pagesDone = firstPage;
  dialled.totalPages = static_cast<int>(pages.pages.size());
  s.push_back(Report(0, dialled));
  switch (station.behaviour) {
    case StationBehaviour::kBadNumber: s.push_back(Finish(kDialSeconds, kBadPhoneNumber)); break;
    case StationBehaviour::kBusy: AddBusyDials(s, settings, dialled); break;
    case StationBehaviour::kNoAnswer: s.push_back(Finish(kNoAnswer, kCantGetThrough)); break;
    default: AddPages(s, pages.pages, firstPage, station, settings.lineSpeed); break;
  }
  return s;
}

CallScript ScanScript(const Job&, const DriverSettings& settings) {
  CallScript s;
  Progress p = WithStatus(kReceiving);
  p.remoteIdent = settings.faxIdentification;
  p.totalPages = 1;
  s.push_back(Report(0, p));
  LineStep scan;
  scan.action = LineStep::Action::kScan;
  s.push_back(scan);
  return s;
}

CallScript ScanDelivery(const Job& job, const DriverSettings& settings, const ScanResult& scanned) {
  CallScript s;
  // Without the feeder's page the device draws one, and says so where the
  // monitor and the receive queue show who sent the page.
  const Bitmap page = scanned.page ? *scanned.page : ScanPage(job.dialString);
  const std::string ident = scanned.page ? settings.faxIdentification : NoScannerIdent(settings);
  // The row count is what tells a fine page: 196 dpi and 12 seconds, against 98 and 6 for others.
  const int vDpi = page.Height() == kFineRows ? 196 : 98;
  Progress p = WithStatus(kReceiving);
  p.remoteIdent = ident;
  p.totalPages = 1;
  p.pagesDone = 1;
  p.connectSeconds = page.Height() == kFineRows ? 12 : 6;
  s.push_back(Report(p.connectSeconds, p));
  LineStep begin;
  begin.action = LineStep::Action::kBeginReceive;
  begin.remoteIdent = ident;
  begin.destinationName = job.destinationName;
  s.push_back(begin);
  LineStep store;
  store.action = LineStep::Action::kStorePage;
  store.pcx = EncodePcx(page, vDpi);
  s.push_back(std::move(store));
  // The received event must finish first: the runner drops the rest of the script once the task's
  // own finish is done.
  s.push_back(Finish(0, kCompleted, true));
  s.push_back(Finish(0, kCompleted));
  return s;
}

CallScript IncomingScript(const IncomingFax& fax, const DriverSettings& settings) {
  CallScript s;
  LineStep begin;
  begin.action = LineStep::Action::kBeginReceive;
  begin.lineSeconds = kHandshake;
  begin.remoteIdent = fax.remoteIdent;
  begin.destinationName = fax.destinationName;
  begin.caller = {fax.remoteNumber, fax.ticket};
  s.push_back(begin);
  Progress p = WithStatus(kReceiving);
  p.remoteIdent = fax.remoteIdent;
  // Goes to the event that the step before it creates, so the order matters.
  s.push_back(Report(0, p, true));
  double connected = 0;
  for (int page = 1; page <= fax.pages; ++page) {
    LineStep store;
    store.action = LineStep::Action::kStorePage;
    store.pcx = EncodePcx(ReceivedPage(page), 98);
    store.lineSeconds = PageSeconds(static_cast<std::int32_t>(store.pcx.size()), settings.lineSpeed);
    connected += store.lineSeconds;
    p.fileIndex = page - 1;
    p.fileBytes = static_cast<std::int32_t>(store.pcx.size());
    p.pagesDone = p.totalPages = page;
    p.connectSeconds = static_cast<int>(connected);
    // The page's size is read before this, as the move takes the bytes out of store.
    s.push_back(std::move(store));
    // Follows at no line time of its own, so a page counts as done only once it has been stored.
    s.push_back(Report(0, p, true));
  }
  s.push_back(Finish(kHangUp, kCompleted, true));
  return s;
}

CallScript RefusedScript(Code code) { return CallScript{Finish(0, code)}; }

}  // namespace cas
