#pragma once
// The monitor's DORIN.INI as the boot finds it. The monitor reads whatever
// the file holds without a word, so a damaged one would only show as every
// hand-over refused; the boot names it on the DOS screen instead.
#include <string>

#include "platform/dos/drive_map.h"

namespace rixo {

// rixoHome: the environment's home as a DOS path (C:\RIXO). One line for
// the DOS screen when the file is there but cannot be what it should be;
// empty when it is sound or missing (a missing file is a valid setting:
// everything zero).
std::string CheckMonitorSettings(const dos::DriveMap& drives, const std::string& rixoHome);

}  // namespace rixo
