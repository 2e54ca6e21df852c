/*
 * Runs a command's work on the queue files, through a Workstation made for that one call, when
 * there is no running workstation to ask.
 */
#include "apps/rixo/queue_files.h"

#include "apps/rixo/workstation.h"

namespace rixo {

int WithQueueFiles(const CommandCall& call, cas::QueueAccess access, const std::function<int(Workstation& ws)>& work) {
  HostOptions options;
  options.drives = call.drives;
  // Set after the copy, so the call's own C: folder wins over a C entry in drives.
  options.drives['C'] = call.driveC.string();
  BootSettings settings;
  settings.engine = cas::EngineChoice::kInstant;
  settings.queueAccess = access;
  Workstation ws(options, settings);
  const std::string error = ws.Claim();
  if (!error.empty()) {
    call.err << "rixo " << call.name << ": " << error << "\n";
    // A non-zero holder is another process that has the queue; a claim that failed otherwise
    // counts as a usage error.
    return ws.QueueHolder() != 0 ? kCommandNoAnswer : kCommandUsage;
  }
  if (!ws.Driver()) {
    call.err << "rixo " << call.name << ": the fax driver's queue on " << call.driveC.string()
             << " cannot be used\n";
    return kCommandNoAnswer;
  }
  return work(ws);
}

int AskOrUseQueueFiles(const CommandCall& call, const std::vector<std::string>& request, cas::QueueAccess access,
                       const std::function<int(Workstation& ws)>& work) {
  const Exchange exchange = call.TryWorkstation(request);
  // Only this state opens the files; any other outcome of the exchange is reported.
  if (exchange.state == ExchangeState::NoWorkstation) return WithQueueFiles(call, access, work);
  return call.Report(exchange);
}

}  // namespace rixo
