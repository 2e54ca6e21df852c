#pragma once
// TIVORA's resident state, one instance in the monitor's own program data.
#include "monitor/monitor_settings.h"
#include "platform/env/env.h"
#include "platform/pc/machine.h"

namespace monitor {

struct MonitorData {
  MonitorSettings settings{};
  env::WindowHandle StatusWindow = nullptr;
  // What the keyboard module ran before the poll; the poll runs it after.
  env::BackgroundProc previousBackground;
};

// The current program's monitor state (TIVORA's, while its data is current).
inline MonitorData& Monitor() { return pc::CurrentProgram().State<MonitorData>(); }

}  // namespace monitor
