#include "platform/cas/scan/scan_source.h"

namespace cas {

namespace {

class GeneratedScanner : public ScanSource {
 public:
  ScanResult Scan(std::string_view scanSettings, const DriverSettings&) const override {
    return {ScanPage(scanSettings), ""};
  }
};

}  // namespace

std::shared_ptr<const ScanSource> MakeGeneratedScanner() { return std::make_shared<GeneratedScanner>(); }

std::string NoScannerIdent(const DriverSettings& settings) {
  return ("NO SCANNER " + settings.scanner).substr(0, 20);
}

}  // namespace cas
