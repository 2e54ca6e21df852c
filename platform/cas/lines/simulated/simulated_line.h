#pragma once
// The simulated exchange as the fax line (line = simulated): a station of
// the settings that answers (or fails at a page) takes the call with real
// T.30 between our spandsp endpoint and its own, and keeps what it
// received on each call in REMOTE\ in the queue directory; busy, no answer
// and bad numbers go by the script, as the stations say. A station that
// calls in sends its pages the same way, into the receive queue.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/cas/engine/fax_line.h"
#include "platform/cas/settings/settings.h"
#include "platform/cas/t30/t30_watch.h"

namespace cas {

// hooks: what a test has the receiving end do (t30_watch.h): the station's
// on a send, ours on a call in.
std::unique_ptr<FaxLine> MakeSimulatedLine(const DriverSettings& settings, const LineHooks& hooks = {});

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
