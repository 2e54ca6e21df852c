#pragma once
// The running workstation's side of the `rixo` sub-commands: its control
// socket, served from the environment while a program waits for a key.
#include <memory>
#include <string>

#include "apps/rixo/control_socket.h"

namespace rixo {

class Workstation;

// Opens the socket of the workstation's C: folder and hooks it into the
// environment. Empty, with the reason in error, when it cannot be opened.
std::unique_ptr<ControlServer> OpenControlService(Workstation& ws, std::string& error);

}  // namespace rixo
