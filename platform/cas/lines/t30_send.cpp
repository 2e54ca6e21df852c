#include "platform/cas/lines/t30_send.h"

#include <algorithm>

#include "platform/cas/lines/modem/modem_line.h"
#include "platform/cas/t30/t30_calls.h"

namespace cas {

namespace {

bool Connects(const RemoteStation& station) {
  return station.behaviour == StationBehaviour::kAnswers || station.behaviour == StationBehaviour::kFailsAtPage;
}

// A copy on the device itself, and what the simulated exchange's stations
// do before they answer, go by the script; on a modem the far end decides.
bool GoesByScript(const Job& job, const DriverSettings& settings, const std::filesystem::path& lineFolder) {
  if (IsLocalCopy(job.dialString) || lineFolder.empty()) return true;
  return settings.modemDevice.empty() && !Connects(StationFor(settings, job.dialString));
}

}  // namespace

std::filesystem::path RemoteFile(const std::filesystem::path& lineFolder, std::uint16_t handle, int call) {
  std::filesystem::path file = LineFile(lineFolder, 'X', handle);
  if (call > 1) file.replace_filename(file.stem().string() + "_" + std::to_string(call) + ".TIF");
  return file;
}

std::filesystem::path NextRemoteFile(const std::filesystem::path& lineFolder, std::uint16_t handle) {
  constexpr int kMostCalls = 9999;
  std::error_code ec;
  int call = 1;
  while (call < kMostCalls && std::filesystem::exists(RemoteFile(lineFolder, handle, call), ec)) ++call;
  return RemoteFile(lineFolder, handle, call);
}

CallScript T30Send::Plan(const Job& job, const DriverSettings& settings, const std::filesystem::path& lineFolder) const {
  if (GoesByScript(job, settings, lineFolder)) return SendScript(job, settings);
  // No call: the documents say why, or every page went on earlier calls.
  LineStep refused;
  refused.action = LineStep::Action::kFinish;
  const DocumentPlan plan = PlanSend(job, settings);
  const bool allSent = job.firstPage >= static_cast<int>(plan.pages.size());
  refused.status = plan.code != kOk ? plan.code : allSent ? kCompleted : kAccessDenied;
  return CallScript{refused};
}

std::string T30Send::CheckLine(const DriverSettings& settings) const { return CheckModem(settings); }

std::unique_ptr<LiveCall> T30Send::Call(const Job& job, const DriverSettings& settings, LineSink& sink) const {
  if (GoesByScript(job, settings, sink.LineFolder())) return nullptr;
  return MakeT30SendCall(sink, job, settings, StationFor(settings, job.dialString), hooks_);
}

std::unique_ptr<LiveCall> T30Send::Answer(const IncomingFax& fax, const DriverSettings& settings, LineSink& sink) const {
  return MakeT30ReceiveCall(sink, fax, settings, hooks_);
}

// A modem set to answer listens for calls; the simulated exchange's calls
// ring in through the driver.
std::unique_ptr<LineWatch> T30Send::Watch(const DriverSettings& settings, LineSink& sink) const {
  if (settings.modemDevice.empty() || settings.answerRings == 0) return nullptr;
  return WatchModemRings(settings, sink, hooks_);
}

std::shared_ptr<const SendPlanner> MakeT30Planner(LineHooks hooks) { return std::make_shared<T30Send>(std::move(hooks)); }

}  // namespace cas
