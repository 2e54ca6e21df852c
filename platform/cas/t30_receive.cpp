/*
 * Plays an incoming call through T.30 from start to end and then recasts what happened as a
 * CallScript. T30IncomingScript has RunT30Call fill a capture file, reads its pages back, deletes
 * the file, and passes outcome and pages to ScriptOf. The capture has to be read before it is
 * removed, because the store steps are encoded from the pages read back. Without a document or a
 * line folder, IncomingScript supplies the script instead.
 */
#include "platform/cas/t30_receive.h"

#include <atomic>
#include <cstdio>
#include <system_error>

#include "platform/cas/fax_tiff.h"
#include "platform/cas/pcx.h"
#include "platform/cas/t30_call.h"

namespace cas {

namespace {

constexpr double kRingSeconds = 6;  // two rings before the line answers

LineStep OnReceived(LineStep::Action action, double seconds) {
  LineStep step;
  step.action = action;
  step.lineSeconds = seconds;
  step.onReceived = true;
  return step;
}

LineStep ReportAfter(double seconds, const Progress& p) {
  LineStep step = OnReceived(LineStep::Action::kReport, seconds);
  step.progress = p;
  return step;
}

// The counter is atomic, so calls running at once in this process get different names: A00001.TIF,
// then A00002.TIF. After 99999 the remainder wraps to A00000.TIF, which keeps the name within the
// buffer.
std::filesystem::path CaptureFile(const std::filesystem::path& lineFolder) {
  static std::atomic<unsigned> serial{0};
  char name[16];
  std::snprintf(name, sizeof name, "A%05u.TIF", ++serial % 100000);
  return lineFolder / name;
}

// The call's moments as steps: the event is made when the line answers,
// and each confirmed page is stored as it was decoded.
CallScript ScriptOf(const IncomingFax& fax, const T30Outcome& outcome, const std::optional<FaxDocument>& received) {
  CallScript s;
  LineStep begin = OnReceived(LineStep::Action::kBeginReceive, kRingSeconds);
  begin.remoteIdent = fax.remoteIdent;
  begin.destinationName = fax.destinationName;
  begin.caller = {fax.remoteNumber, fax.ticket};
  s.push_back(begin);
  Progress p;
  p.status = kReceiving;
  s.push_back(ReportAfter(0, p));
  // An unreadable capture counts as zero pages, so no page is stored, yet the connection and the
  // end still become steps.
  const int decoded = received ? static_cast<int>(received->pages.size()) : 0;
  double last = 0, connectedAt = 0;
  for (const T30Moment& m : outcome.moments) {
    // Moments carry times since the start while steps carry waits: moments at 10 and 42 seconds
    // give the second step a wait of 32.
    const double wait = m.seconds - last;
    last = m.seconds;
    if (m.what == T30Moment::What::kConnected) {
      connectedAt = m.seconds;
      // The station's identification as our end heard it on the line.
      p.remoteIdent = received && !received->senderIdent.empty() ? received->senderIdent : fax.remoteIdent;
      s.push_back(ReportAfter(wait, p));
    } else if (m.what == T30Moment::What::kPageSent && m.pages <= decoded) {
      // The store step takes the whole wait and the report after it takes 0, so the time is not
      // counted twice.
      LineStep store = OnReceived(LineStep::Action::kStorePage, wait);
      const int index = m.pages - 1;
      store.pcx = EncodePcx(received->pages[index], received->verticalDpi[index]);
      s.push_back(std::move(store));
      p.fileIndex = index;
      p.fileBytes = m.pageBytes;
      p.pagesDone = p.totalPages = m.pages;
      p.connectSeconds = static_cast<int>(m.seconds - connectedAt);
      s.push_back(ReportAfter(0, p));
    } else if (m.what == T30Moment::What::kEnded) {
      LineStep end = OnReceived(LineStep::Action::kFinish, wait);
      end.status = outcome.code;
      s.push_back(end);
    }
  }
  return s;
}

}  // namespace

CallScript T30IncomingScript(const IncomingFax& fax, const DriverSettings& settings,
                             const std::filesystem::path& lineFolder) {
  if (fax.document.empty() || lineFolder.empty()) return IncomingScript(fax, settings);
  T30CallSpec spec;
  spec.sendFile = fax.document;
  spec.receiveFile = CaptureFile(lineFolder);
  spec.localIdent = fax.remoteIdent;  // the calling end is the station
  spec.remoteIdent = settings.faxIdentification;
  std::error_code ec;
  // A file left under this name must not be read back as this call's pages; the error code keeps a
  // missing file from throwing.
  std::filesystem::remove(spec.receiveFile, ec);
  const T30Outcome outcome = RunT30Call(spec);
  const std::optional<FaxDocument> received = ReadFaxDocument(spec.receiveFile);
  std::filesystem::remove(spec.receiveFile, ec);
  if (fax.documentIsTemporary) std::filesystem::remove(fax.document, ec);
  return ScriptOf(fax, outcome, received);
}

}  // namespace cas
