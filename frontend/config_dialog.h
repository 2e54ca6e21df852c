#pragma once
// The "Fax Configuration" dialog of the fax menu.
#include "frontend/praven_data.h"

namespace frontend {

// Edits a copy of PRAVEN.INI and saves it on F2; the configuration in
// memory is not changed. On leaving, asks the monitor (INITFAX) to reload.
void RunConfigDialog(const PravenData& p);

}  // namespace frontend
