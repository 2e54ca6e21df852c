#pragma once
// An office HylaFAX server as the line (line = hylafax HOST[:PORT]): the
// workstation's sends become jobs on the server, which sends them over its
// modems, and the faxes it receives for the workstation come into the
// receive queue. The driver speaks the server's client protocol itself.
#include <memory>

#include "platform/cas/engine/fax_line.h"
#include "platform/cas/settings/settings.h"

namespace cas {

std::unique_ptr<FaxLine> MakeHylafaxLine(const DriverSettings& settings);

}  // namespace cas
