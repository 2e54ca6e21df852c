#pragma once
// A Class 1 fax modem on a serial port as the fax line (line = modem
// DEVICE): sends dial out on it, and with answer-rings above 0 it is
// watched for calls while the line is idle. Its calls run in real time.
#include <memory>
#include <string>

#include "platform/cas/engine/fax_line.h"
#include "platform/cas/settings/settings.h"
#include "platform/cas/t30/t30_watch.h"

namespace cas {

// hooks: what a test has our end do (t30_watch.h).
std::unique_ptr<FaxLine> MakeModemLine(const DriverSettings& settings, const LineHooks& hooks = {});

// Whether the modem of the settings is there, free and answers AT: empty
// when it is, else one line for the boot message.
std::string CheckModem(const DriverSettings& settings);

}  // namespace cas
