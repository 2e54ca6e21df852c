/*
 * Answers every scan with a page drawn from the scan settings alone; the driver settings are
 * ignored and no device is opened.
 */
#include "platform/cas/scan/generated_scanner.h"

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

}  // namespace cas
