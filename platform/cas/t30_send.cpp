/*
 * Runs a fax job's whole call up front, then describes it as a script of timed steps. Plan renders
 * the documents, writes the unsent pages to a temporary TIFF and has RunT30Call carry them;
 * ScriptOf then turns the outcome's moments into progress and finish steps. Jobs that would not
 * connect go to SendScript instead, and a failure before the call becomes a script with a single
 * finish step. The planner holds no state, so what outlasts a call is the script and the received
 * file in the line folder.
 */
#include "platform/cas/t30_send.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "platform/cas/documents.h"
#include "platform/cas/fax_tiff.h"
#include "platform/cas/submission.h"
#include "platform/cas/t30_call.h"
#include "platform/cas/t30_receive.h"

namespace cas {

namespace {

constexpr double kDialSeconds = 4;

LineStep ReportAfter(double seconds, const Progress& p) {
  LineStep step;
  step.lineSeconds = seconds;
  step.progress = p;
  return step;
}

LineStep FinishAfter(double seconds, Code status) {
  LineStep step;
  step.action = LineStep::Action::kFinish;
  step.lineSeconds = seconds;
  step.status = status;
  return step;
}

// The call's moments as steps, each after the line time since the one before;
// the call carried the pages from firstPage on.
CallScript ScriptOf(const T30Outcome& outcome, const RenderedPages& rendered, int firstPage) {
  CallScript s;
  Progress p;
  p.status = kDialled;
  p.pagesDone = firstPage;
  p.totalPages = static_cast<int>(rendered.pages.size());
  s.push_back(ReportAfter(0, p));
  // Starts below zero so that the first wait includes the dialling: a connection at 0 seconds
  // waits 0 - (-4) = 4, and a page sent at 30 then waits 30.
  double last = -kDialSeconds;
  double connectedAt = 0;
  for (const T30Moment& m : outcome.moments) {
    const double wait = m.seconds - last;
    last = m.seconds;
    switch (m.what) {
      case T30Moment::What::kConnected:
        connectedAt = m.seconds;
        p.status = kSending;
        p.remoteIdent = m.remoteIdent.empty() ? "?" : m.remoteIdent;
        p.totalPages = static_cast<int>(rendered.pages.size());
        s.push_back(ReportAfter(wait, p));
        break;
      case T30Moment::What::kPageSent: {
        // m.pages counts from firstPage, and the sum is capped at the document's length. With
        // firstPage 2 and m.pages 1 the index is 2 and pagesDone becomes 3. With no pages at all
        // it is -1, which must not index fileOfPage.
        const int index = std::min<int>(firstPage + m.pages, static_cast<int>(rendered.pages.size())) - 1;
        const int file = index >= 0 ? rendered.fileOfPage[index] : 0;
        // The byte count belongs to one file, so it restarts before the first page of another file
        // is added.
        if (file != p.fileIndex) p.fileBytes = 0;
        p.fileIndex = file;
        p.fileBytes += m.pageBytes;
        p.pagesDone = index + 1;
        p.connectSeconds = static_cast<int>(m.seconds - connectedAt);
        s.push_back(ReportAfter(wait, p));
        break;
      }
      case T30Moment::What::kEnded: s.push_back(FinishAfter(wait, outcome.code)); break;
    }
  }
  return s;
}

CallScript Refused(Code code) {
  CallScript s;
  s.push_back(FinishAfter(0, code));
  return s;
}

}  // namespace

std::filesystem::path RemoteFile(const std::filesystem::path& lineFolder, std::uint16_t handle) {
  char name[16];
  // Five digits hold every 16-bit handle: 7 gives X00007.TIF, which fits name with its terminator.
  std::snprintf(name, sizeof name, "X%05u.TIF", static_cast<unsigned>(handle));
  return lineFolder / name;
}

CallScript T30Send::Plan(const Job& job, const DriverSettings& settings, const std::filesystem::path& lineFolder) const {
  const RemoteStation& station = StationFor(settings, job.dialString);
  const bool connects =
      station.behaviour == StationBehaviour::kAnswers || station.behaviour == StationBehaviour::kFailsAtPage;
  if (IsLocalCopy(job.dialString) || !connects || lineFolder.empty()) return SendScript(job, settings);

  const RenderedPages rendered = RenderDocuments(job.files, settings.linesPerPage, settings.fontFile);
  if (rendered.code != kOk) return Refused(rendered.code);
  char name[16];
  std::snprintf(name, sizeof name, "T%05u.TIF", static_cast<unsigned>(job.handle));
  const std::filesystem::path sendFile = lineFolder / name;
  // Keeps the iterators below inside the vector; a firstPage past the end leaves no pages to send.
  const int firstPage = std::clamp(job.firstPage, 0, static_cast<int>(rendered.pages.size()));
  const std::vector<Bitmap> unsent(rendered.pages.begin() + firstPage, rendered.pages.end());
  if (!WriteFaxTiff(sendFile, unsent)) return Refused(kAccessDenied);

  T30CallSpec spec;
  spec.sendFile = sendFile;
  spec.receiveFile = RemoteFile(lineFolder, job.handle);
  spec.localIdent = settings.faxIdentification;
  spec.remoteIdent = station.ident;
  spec.dropDuringPage = station.behaviour == StationBehaviour::kFailsAtPage ? station.failPage : 0;
  std::error_code ec;
  // Clears what an earlier call left under this handle, so it cannot pass for this call's result.
  // A missing file is no failure, hence the ignored error code.
  std::filesystem::remove(spec.receiveFile, ec);
  const T30Outcome outcome = RunT30Call(spec);
  std::filesystem::remove(sendFile, ec);
  return ScriptOf(outcome, rendered, firstPage);
}

CallScript T30Send::PlanIncoming(const IncomingFax& fax, const DriverSettings& settings,
                                 const std::filesystem::path& lineFolder) const {
  return T30IncomingScript(fax, settings, lineFolder);
}

std::shared_ptr<const SendPlanner> MakeT30Planner() { return std::make_shared<T30Send>(); }

}  // namespace cas
