#pragma once
// A fax call with our spandsp T.30 end on a carrier (t30_carrier.h), told as
// the engine hears a call on any line: what our end saw becomes the far
// end's events, pages go out drawn as T.4 reaches them, and come in the
// moment T.4 has decoded them.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/cas/engine/fax_line.h"
#include "platform/cas/pages/outgoing_pages.h"
#include "platform/cas/settings/settings.h"
#include "platform/cas/t30/t30_carrier.h"

namespace cas {

// The carrier of our end, made when the call starts; nothing when it cannot
// be made.
using MakeCarrier = std::function<std::unique_ptr<T30Carrier>(const T30End& ours)>;

// Sends pages from first on. standIn: the TIFF file spandsp insists on,
// removed when the call is gone.
std::unique_ptr<FaxCall> T30SendingCall(T30End ours, const OutgoingPages& pages, int first,
                                        std::filesystem::path standIn, MakeCarrier carrier, bool realTime);
// Receives the far end's pages. receiveFile: the TIFF file spandsp keeps
// them in as well, removed when the call is gone.
std::unique_ptr<FaxCall> T30ReceivingCall(T30End ours, std::filesystem::path receiveFile, MakeCarrier carrier,
                                          bool realTime);

// Our end of a call as the settings make it: our identification, error
// correction and the fastest modem.
T30End OurEnd(const DriverSettings& settings);
// A file a line keeps in its folder: a letter and five digits, "C00012.TIF".
std::filesystem::path LineFile(const std::filesystem::path& folder, char letter, std::uint16_t number);
// A number for such a file of a call that has no event yet.
std::uint16_t NextLineSerial();

}  // namespace cas
