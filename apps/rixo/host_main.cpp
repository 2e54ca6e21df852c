#include "apps/rixo/host_main.h"

#include <unistd.h>

#include <atomic>
#include <csignal>

#include <iostream>
#include <memory>

#include "apps/rixo/control_service.h"
#include "apps/rixo/commands.h"
#include "apps/rixo/options.h"
#include "apps/rixo/workstation.h"
#include "platform/cas/inbox/inbox_files.h"
#include "platform/screen/headless.h"
#include "platform/screen/terminal.h"

namespace rixo {

namespace {

constexpr int kUsageError = 2;
constexpr int kInputEnded = 3;

// Set by the signal handler, which may do nothing else; read at the next
// pass of a key wait.
std::atomic<bool> interruptRequested{false};
extern "C" void OnInterrupt(int) { interruptRequested = true; }

// Thrown from a key wait when the user ends the workstation with Ctrl-C.
struct QuitRequested {};

// Ctrl-C asks the workstation to end instead of killing it, so it ends as
// after Quit: the driver stopped with its queue written, the terminal given
// back.
void CatchInterrupt(Workstation& ws) {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  ws.Environment().SetInterruptCheck([&ws] {
    if (interruptRequested.exchange(false) && ws.ConfirmInterrupt()) throw QuitRequested{};
  });
}

// A terminal when there is one; otherwise keys come from standard input.
std::unique_ptr<screen::FrontEnd> MakeFrontEnd() {
  if (screen::TerminalFrontEnd::Usable()) return std::make_unique<screen::TerminalFrontEnd>();
  auto headless = std::make_unique<screen::HeadlessFrontEnd>();
  headless->ReadKeysFrom(STDIN_FILENO);
  return headless;
}

// Outside programs reach the workstation through its control socket while
// a program waits for a key. A socket that cannot be opened is told on the
// DOS screen; the workstation runs without it.
std::unique_ptr<ControlServer> OpenControlServer(Workstation& ws) {
  std::string error;
  std::unique_ptr<ControlServer> server = OpenControlService(ws, error);
  if (!server) ws.Environment().Console().Write("Control socket not available: " + error + "\r\n");
  return server;
}

int RunWorkstation(const HostOptions& options, std::string& dosScreen) {
  BootSettings settings;
  settings.defaultDriveC = DefaultDriveFolder();
  settings.inboxFolder = cas::DefaultInboxFolder();
  settings.mail = true;
  Workstation ws(options, settings);
  // Before the screen is taken: a second workstation on the same queue
  // leaves the terminal and every file as they were.
  if (std::string error = ws.Claim(); !error.empty()) {
    std::cerr << "rixo: " << error << "\n";
    return kUsageError;
  }
  // A workstation nobody can reach (its socket's folder is another user's,
  // made first in /tmp) says so and does not start.
  if (const SocketPath where = ControlSocketPath(*ws.Drives().Lookup('C')); !where.error.empty()) {
    std::cerr << "rixo: no control socket can be made: " << where.error
              << "; set XDG_RUNTIME_DIR to a folder of your own, or remove that folder, and start again\n";
    return kUsageError;
  }
  std::unique_ptr<screen::FrontEnd> frontEnd = MakeFrontEnd();
  const bool terminal = dynamic_cast<screen::TerminalFrontEnd*>(frontEnd.get()) != nullptr;
  ws.Boot(*frontEnd);
  std::unique_ptr<ControlServer> server = OpenControlServer(ws);
  CatchInterrupt(ws);
  int code = 0;
  try {
    // A script's keys are the programs'; a user at the terminal reads
    // what the boot said first.
    if (terminal) ws.ShowBootMessages();
    code = ws.RunPrograms();
  } catch (const screen::KeysExhausted&) {
    code = kInputEnded;
  } catch (const QuitRequested&) {
    // The programs had no time to leave the window screen: what is left on
    // the terminal is the DOS screen, as after Quit.
    ws.Environment().Windows().LeaveWindowScreen();
    code = 0;
  }
  dosScreen = ws.DosScreenText();
  return code;
}

}  // namespace

int HostMain(const std::vector<std::string>& args) {
  if (const Command* command = args.empty() ? nullptr : FindCommand(args[0]))
    return RunCommand(*command, {args.begin() + 1, args.end()}, std::cout, std::cerr);
  const ParseResult parsed = ParseOptions(args, ProgramNames());
  if (!parsed.options) {
    std::cerr << "rixo: " << parsed.error << "\n";
    return kUsageError;
  }
  if (parsed.options->help) {
    std::cout << UsageText();
    return 0;
  }
  std::string dosScreen;
  const int code = RunWorkstation(*parsed.options, dosScreen);
  // As a PC leaves its DOS screen when a program ends, what the programs
  // printed stays readable after the host is gone.
  std::cout << dosScreen << std::flush;
  if (code == kInputEnded) std::cerr << "rixo: the keyboard input ended while a program waited for a key\n";
  return code;
}

}  // namespace rixo
