/*
 * Plays a fax line against the stations in the settings. Both directions end in a T.30 call built
 * from our end, a file name and a carrier maker: Dial's maker calls a station through CallStation,
 * Answer's has one call in through StationCallsIn. The hook refusing pages goes to whichever end
 * receives. The functions at the end name the files in which a station's received pages are kept.
 */
#include "platform/cas/lines/simulated/simulated_line.h"

#include <utility>

#include "platform/cas/lines/simulated/simulated_exchange.h"
#include "platform/cas/t30/t30_fax_call.h"

namespace cas {

namespace {

bool Connects(const RemoteStation& station) {
  return station.behaviour == StationBehaviour::kAnswers || station.behaviour == StationBehaviour::kFailsAtPage;
}

class SimulatedLine : public FaxLine {
 public:
  SimulatedLine(const DriverSettings& settings, const LineHooks& hooks) : settings_(settings), hooks_(hooks) {}

  std::unique_ptr<FaxCall> Dial(const Job& job, const OutgoingPages& pages,
                                const std::filesystem::path& folder) override {
    const RemoteStation& station = StationFor(settings_, job.dialString);
    // Null tells the caller that no T.30 call takes place; a station that fails at a page still
    // connects first.
    if (!Connects(station)) return nullptr;
    // The remote file's name is settled here, during Dial, not when the maker runs.
    auto carrier = [settings = settings_, station, remote = NextRemoteFile(folder, job.handle),
                    refuse = hooks_.refusePage](const T30End& ours) {
      return CallStation(settings, ours, station, remote, refuse);
    };
    return T30SendingCall(OurEnd(settings_), pages, FirstPageOf(job), LineFile(folder, 'T', job.handle),
                          std::move(carrier), false);
  }

  std::unique_ptr<FaxCall> Answer(const IncomingFax& fax, const OutgoingPages& stationPages,
                                  const std::filesystem::path& folder) override {
    std::filesystem::path receiveFile = LineFile(folder, 'C', NextLineSerial());
    // stationPages is held by reference, so it must live until the maker has run; the rest is
    // copied.
    auto carrier = [settings = settings_, &stationPages, ident = fax.remoteIdent, folder](const T30End& ours) {
      return StationCallsIn(settings, ours, stationPages, ident, LineFile(folder, 'S', NextLineSerial()));
    };
    T30End ours = OurEnd(settings_);
    ours.refusePage = hooks_.refusePage;
    return T30ReceivingCall(std::move(ours), std::move(receiveFile), std::move(carrier), false);
  }

 private:
  DriverSettings settings_;
  LineHooks hooks_;
};

}  // namespace

std::unique_ptr<FaxLine> MakeSimulatedLine(const DriverSettings& settings, const LineHooks& hooks) {
  return std::make_unique<SimulatedLine>(settings, hooks);
}

std::filesystem::path RemoteFile(const std::filesystem::path& lineFolder, std::uint16_t handle, int call) {
  std::filesystem::path file = LineFile(lineFolder, 'X', handle);
  // With a stem of X12, call 3 becomes X12_3.TIF, while call 1 keeps the plain name.
  if (call > 1) file.replace_filename(file.stem().string() + "_" + std::to_string(call) + ".TIF");
  return file;
}

std::filesystem::path NextRemoteFile(const std::filesystem::path& lineFolder, std::uint16_t handle) {
  constexpr int kMostCalls = 9999;
  // With ec, exists answers false on an error instead of throwing, so a folder that cannot be
  // looked at ends the search at once.
  std::error_code ec;
  int call = 1;
  while (call < kMostCalls && std::filesystem::exists(RemoteFile(lineFolder, handle, call), ec)) ++call;
  return RemoteFile(lineFolder, handle, call);
}

}  // namespace cas
