#pragma once
// The modem waits for calls while the line is idle: set up for fax
// (modem-init, +FCLASS=1), it says RING for each ring of a call, and after
// answer-rings of them the call is answered and received. A send takes the
// modem over in between; the watch sets it up again afterwards.
#include <filesystem>
#include <memory>

#include "platform/cas/engine/fax_line.h"
#include "platform/cas/settings/settings.h"
#include "platform/cas/t30/t30_watch.h"

namespace cas {

// Holds the modem of the settings, set up for fax, while the line is idle,
// counts its RINGs and answers after answer-rings of them; a call's files
// go in folder.
std::unique_ptr<RingWatch> WatchModemRings(const DriverSettings& settings, const std::filesystem::path& folder,
                                           const LineHooks& hooks = {});

}  // namespace cas
