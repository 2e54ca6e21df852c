#pragma once
// A scanner that always draws its page: for tests, and wherever no feeder should be asked.
#include <memory>
#include <string>

#include "platform/cas/scan/scan_source.h"

namespace cas {

// The page ScanPage draws for the settings.
std::shared_ptr<const ScanSource> MakeGeneratedScanner();

}  // namespace cas
