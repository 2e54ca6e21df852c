#pragma once
// The simulated exchange as the carrier of our T.30 end: dialling takes its
// seconds of silence, then our spandsp endpoint and a station's talk across
// the line the settings make (line type, noise, error correction, modems).
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/cas/pages/outgoing_pages.h"
#include "platform/cas/settings/settings.h"
#include "platform/cas/t30/t30_carrier.h"

namespace cas {

inline constexpr double kDialSeconds = 4;

// Ours calls station, which keeps what it receives as remoteFile once the
// call is over (the W file of the same number while it lasts); a station
// that fails at a page goes dead during it. refusePage: the pages the
// station asks for again (T30End::refusePage).
std::unique_ptr<T30Carrier> CallStation(const DriverSettings& settings, const T30End& ours,
                                        const RemoteStation& station, const std::filesystem::path& remoteFile,
                                        std::function<bool(int)> refusePage = {});
// A station identified as ident calls ours and sends pages; standIn is its
// feed's stand-in file, removed when the call is gone.
std::unique_ptr<T30Carrier> StationCallsIn(const DriverSettings& settings, const T30End& ours,
                                           const OutgoingPages& pages, const std::string& ident,
                                           const std::filesystem::path& standIn);

}  // namespace cas
