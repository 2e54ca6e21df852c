#pragma once
// Sends over real T.30: the documents become a TIFF Class F file, two
// spandsp endpoints carry it, and the remote station keeps what it received
// as REMOTE\X<handle>.TIF in the queue directory. Dialling (busy, no answer,
// a bad number) stays as the settings' stations say.
#include <memory>

#include "platform/cas/call_runner.h"

namespace cas {

class T30Send : public SendPlanner {
 public:
  CallScript Plan(const Job& job, const DriverSettings& settings,
                  const std::filesystem::path& lineFolder) const override;
  CallScript PlanIncoming(const IncomingFax& fax, const DriverSettings& settings,
                          const std::filesystem::path& lineFolder) const override;
};

// For InstallOptions::planner.
std::shared_ptr<const SendPlanner> MakeT30Planner();

// Where the remote station of a task keeps what it received.
std::filesystem::path RemoteFile(const std::filesystem::path& lineFolder, std::uint16_t handle);

}  // namespace cas
