#pragma once
// A send as it happens, on whatever line: the task is dialled, and what the
// far end does (connected, pages confirmed) goes into the event as it comes;
// the page on the line counts its bytes as they go out.
#include <memory>
#include <optional>

#include "platform/cas/engine/engine.h"
#include "platform/cas/engine/fax_line.h"
#include "platform/cas/engine/live_call.h"
#include "platform/cas/pages/documents.h"
#include "platform/cas/settings/settings.h"

namespace cas {

// The pages of a task's documents; the code says why they cannot be sent.
DocumentPlan PlanSend(const Job& job, const DriverSettings& settings);

struct SendStart {
  std::unique_ptr<LiveCall> call;  // the send, live on the line
  std::optional<Code> endsWith;    // or the code it ends with at once; neither: it goes by the script
};
SendStart StartSend(FaxLine& line, LineSink& sink, const Job& job, const DriverSettings& settings);

}  // namespace cas
