#pragma once
// The scan dialog of the fax menu: four settings of the fax device, the name
// of the picture to make, and the scan itself, which runs as a driver task
// and comes back as a received page moved into the document directory.
#include <cstdint>
#include <string>
#include <string_view>

#include "frontend/praven_data.h"

namespace frontend {

void RunScanDialog(PravenData& p);

// --- The settings, kept apart from the window.

enum ScanSetting { kContrast = 0, kBright = 1, kTone = 2, kDensity = 3 };

// One index per setting: contrast 0-1, bright 0-2, tone 0-2, density 0-1.
struct ScanChoice {
  std::uint8_t index[4] = {};
};

// The word a setting shows for its index; its first letter goes into the
// settings text.
std::string_view ScanWord(ScanSetting setting, std::uint8_t index);
// From "\C=x\B=x\T=x\D=x"; a letter that is missing counts as none of the
// known ones.
ScanChoice DecodeScanChoice(std::string_view settingsText);
std::string ScanSettingsText(const ScanChoice& choice);
// Space on a setting: its next word, after the last one the first again.
void NextScanWord(ScanChoice& choice, ScanSetting setting);

}  // namespace frontend
