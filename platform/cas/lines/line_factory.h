#pragma once
// The one place that picks the line: what `line =` of CAS.INI names made
// into a fax line, for InstallOptions::makeLine (or an engine's). A kind of
// line is a folder of its own beside this file; the README says how to add
// one.
#include "platform/cas/engine/fax_line.h"
#include "platform/cas/settings/settings.h"
#include "platform/cas/t30/t30_watch.h"

namespace cas {

// The line of settings.line; without a line, why it cannot be used. Calls
// that stations of the simulated exchange make (CasDriver::SimulateIncoming,
// calls-in) come in from the exchange whatever the line.
LineChoice MakeLine(const DriverSettings& settings);
// The same lines, their T.30 ends doing what a test's hooks say.
LineMaker MakeLineWith(LineHooks hooks);

}  // namespace cas
