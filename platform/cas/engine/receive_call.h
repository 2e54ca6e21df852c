#pragma once
// A fax that rings in, received as it happens on whatever line: the
// received event is made when the caller identifies itself, and each page
// goes into it the moment the line has it whole.
#include <memory>

#include "platform/cas/engine/engine.h"
#include "platform/cas/engine/fax_line.h"
#include "platform/cas/engine/live_call.h"
#include "platform/cas/pages/outgoing_pages.h"
#include "platform/cas/settings/settings.h"

namespace cas {

// The call, received into the receive queue; fax says what the line does
// not (the caller's number, the host's ticket, a name for the event).
// stationPages: what a simulated station sends, kept while the call lasts.
std::unique_ptr<LiveCall> ReceiveOnLine(LineSink& sink, const IncomingFax& fax, std::unique_ptr<FaxCall> call,
                                        std::unique_ptr<OutgoingPages> stationPages = nullptr);

// A station of the simulated exchange calling in on the line with fax's
// pages; nothing when the call goes by the script.
std::unique_ptr<LiveCall> StartAnswer(FaxLine& line, LineSink& sink, const IncomingFax& fax,
                                      const DriverSettings& settings);

}  // namespace cas
