#pragma once
// The live calls of the simulated exchange with real T.30 (t30_send.h).
#include <filesystem>
#include <memory>

#include "platform/cas/pages/documents.h"
#include "platform/cas/engine/engine.h"
#include "platform/cas/engine/live_call.h"
#include "platform/cas/pages/page_header.h"
#include "platform/cas/settings/settings.h"
#include "platform/cas/t30/t30_call.h"

namespace cas {

inline constexpr double kDialSeconds = 4;

// The pages of a task from its first page on; the code says why it cannot
// be sent.
DocumentPlan PlanSend(const Job& job, const DriverSettings& settings);
// A task sent to a station that answers (or fails at a page).
std::unique_ptr<LiveCall> MakeT30SendCall(LineSink& sink, const Job& job, const DriverSettings& settings,
                                          const RemoteStation& station, const LineHooks& hooks = {});
// A fax from a simulated station, received into the receive queue.
std::unique_ptr<LiveCall> MakeT30ReceiveCall(LineSink& sink, const IncomingFax& fax, const DriverSettings& settings,
                                             const LineHooks& hooks = {});

// Our end of a call as the settings make it: our identification, error
// correction and the fastest modem.
T30End OurEnd(const DriverSettings& settings);
// A file the line keeps in its folder: a letter and five digits, "C00012.TIF".
std::filesystem::path LineFile(const std::filesystem::path& folder, char letter, std::uint16_t number);

// The simulated exchange between two ends, as the settings make the line:
// error correction, the fastest modem, the line type and noise.
std::unique_ptr<T30Link> SimulatedLink(const DriverSettings& settings, T30End caller, T30End answerer);

// The header the sending station prints: its identification and sender
// name, and the sink's clock (the host's when it has none).
PageHeader HeaderOf(const LineSink& sink, const std::string& faxIdentification, const std::string& senderName);

}  // namespace cas
