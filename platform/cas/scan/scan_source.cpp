/*
 * Builds the label from the scanner setting, cut to 20 characters.
 */
#include "platform/cas/scan/scan_source.h"

namespace cas {

std::string NoScannerIdent(const DriverSettings& settings) {
  return ("NO SCANNER " + settings.scanner).substr(0, 20);
}

}  // namespace cas
