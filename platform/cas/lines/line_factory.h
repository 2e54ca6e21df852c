#pragma once
// The one place that picks the line: what `line =` of CAS.INI names made
// into a fax line, for InstallOptions::makeLine (or an engine's). A kind of
// line is a folder of its own beside this file; the README says how to add
// one.
#include "platform/cas/engine/fax_line.h"
#include "platform/cas/settings/settings.h"

namespace cas {

// The line of settings.line; without a line, why it cannot be used. Calls
// that stations of the simulated exchange make (CasDriver::SimulateIncoming,
// calls-in) come in from the exchange whatever the line.
LineChoice MakeLine(const DriverSettings& settings);

}  // namespace cas
