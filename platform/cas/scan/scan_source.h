#pragma once
// Where a scan task's page comes from: the device's document feeder through
// SANE, or the page the driver draws itself. The line calls a source on the
// engine's thread only; a scan may take the scanner's time, never the
// interrupt handler's.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cas/pages/pcx.h"
#include "platform/cas/settings/settings.h"

namespace cas {

struct ScanResult {
  std::optional<Bitmap> page;  // kFaxWidth across, kFineRows or kNormalRows down
  std::string problem;         // why there is no page
};

class ScanSource {
 public:
  virtual ~ScanSource() = default;
  // scanSettings: the task's dial string ("\C=N\B=N\T=L\D=N").
  virtual ScanResult Scan(std::string_view scanSettings, const DriverSettings& settings) const = 0;
};

// The remote identification of a scan whose page had to be drawn.
std::string NoScannerIdent(const DriverSettings& settings);

}  // namespace cas
