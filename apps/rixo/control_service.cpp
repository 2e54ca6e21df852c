/*
 * Opens the control socket for the workstation's C: folder and hooks it into the environment,
 * which gets one callback to serve requests and one to list the descriptors. On failure it returns
 * nullptr with the reason in error.
 */
#include "apps/rixo/control_service.h"

#include "apps/rixo/commands.h"
#include "apps/rixo/workstation.h"

namespace rixo {

std::unique_ptr<ControlServer> OpenControlService(Workstation& ws, std::string& error) {
  const SocketPath where = ControlSocketPath(*ws.Drives().Lookup('C'));
  error = where.error;
  if (!error.empty()) return nullptr;
  ControlServer::OpenResult opened = ControlServer::Open(where.path);
  error = opened.error;
  if (!opened.server) return nullptr;
  // Both callbacks keep this plain pointer. Moving the unique_ptr out leaves the server in place,
  // so the caller must keep it alive while the callbacks can run.
  ControlServer* server = opened.server.get();
  ws.Environment().SetOutsideService(
      [server, &ws] {
        server->Serve([&ws](const ControlRequest& request, ControlAnswer& answer) { ServeRequest(ws, request, answer); });
      },
      [server] { return server->Descriptors(); });
  return std::move(opened.server);
}

}  // namespace rixo
