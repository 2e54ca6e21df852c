#pragma once
// The simulated exchange with real T.30: a send is a live call between our
// spandsp endpoint and the remote station's, which keeps what it received
// as REMOTE\X<handle>.TIF in the queue directory; a fax that rings in is a
// live call the other way, its pages going to the receive queue as they
// arrive. Dialling (busy, no answer, a bad number) stays as the settings'
// stations say.
#include <memory>

#include "platform/cas/engine/call_runner.h"
#include "platform/cas/t30/t30_call.h"

namespace cas {

class T30Send : public SendPlanner {
 public:
  explicit T30Send(LineHooks hooks = {}) : hooks_(std::move(hooks)) {}
  CallScript Plan(const Job& job, const DriverSettings& settings,
                  const std::filesystem::path& lineFolder) const override;
  std::string CheckLine(const DriverSettings& settings) const override;
  std::unique_ptr<LiveCall> Call(const Job& job, const DriverSettings& settings, LineSink& sink) const override;
  std::unique_ptr<LiveCall> Answer(const IncomingFax& fax, const DriverSettings& settings,
                                   LineSink& sink) const override;
  std::unique_ptr<LineWatch> Watch(const DriverSettings& settings, LineSink& sink) const override;

 private:
  LineHooks hooks_;
};

// For InstallOptions::planner; hooks for tests.
std::shared_ptr<const SendPlanner> MakeT30Planner(LineHooks hooks = {});

// Where the remote station of a task keeps what it received on one call,
// once the call has ended (W in place of the X while the call lasts):
// X<handle>.TIF for the first call that reached it, X<handle>_2.TIF for the
// second, and so on, so that a resumed send leaves every call's pages.
std::filesystem::path RemoteFile(const std::filesystem::path& lineFolder, std::uint16_t handle, int call = 1);
// The first of those names no file has yet: where the next call keeps its
// pages. A file is never written over, not even one an earlier event of the
// same handle left.
std::filesystem::path NextRemoteFile(const std::filesystem::path& lineFolder, std::uint16_t handle);

}  // namespace cas
