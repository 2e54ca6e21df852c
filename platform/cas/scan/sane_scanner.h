#pragma once
// The document feeder through SANE.
#include <memory>
#include <string>

#include "platform/cas/scan/scan_source.h"

namespace cas {

// The SANE device named by the settings' scanner (none: no device at all).
std::shared_ptr<const ScanSource> MakeSaneScanner();
// Whether SANE can open the device; for tests and tools.
bool SaneDeviceOpens(const std::string& device);

}  // namespace cas
