#pragma once
// A station of the simulated exchange calls in and sends a document with
// real T.30: the station's endpoint sends the TIFF, ours receives it, and
// each page it decoded becomes the next page of the received event.
#include <filesystem>

#include "platform/cas/call_runner.h"

namespace cas {

// Drawn pages, as the simulated line has them, when the fax brings no
// document or there is no line folder.
CallScript T30IncomingScript(const IncomingFax& fax, const DriverSettings& settings,
                             const std::filesystem::path& lineFolder);

}  // namespace cas
