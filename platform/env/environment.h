#pragma once
// The RIXO environment in one object: the screen it composes, the windows
// module, the keyboard module, the named-entry registry and the task-switch
// lock. The host (or a test) makes one over a front end, installs it in a
// machine and hands its console and BIOS devices to the DOS and BIOS layers.
//
//   screen::HeadlessFrontEnd term;
//   env::Environment environment(term);
//   environment.Install(machine);              // vector 0FEh
//   bios::InstallBios(machine, environment.BiosDevices());
//   dos::InstallDos(machine, drives, environment.Console());
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/bios/bios.h"
#include "platform/dos/console.h"
#include "platform/env/env.h"
#include "platform/pc/machine.h"
#include "platform/screen/cell_screen.h"
#include "platform/screen/front_end.h"

namespace env {

struct EnvironmentOptions {
  // A module left out is not present: ModulePresent says false and
  // GetModule gives a nil table.
  bool keyboardModule = true;
  bool windowsModule = true;
  // What ExpandedMemoryFlag says.
  bool expandedMemory = false;
  // The longest the environment's own background procedure waits for input.
  std::chrono::milliseconds tick{50};
};

class Environment {
 public:
  // frontEnd must outlive the environment.
  explicit Environment(screen::FrontEnd& frontEnd, EnvironmentOptions options = {});
  ~Environment();
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  // Points vector 0FEh at the service table (an EnvServiceTable object
  // published with Far().PublishObject). Without this call the machine has
  // no environment. The machine must outlive the environment's use of it.
  void Install(pc::Machine& machine);

  EnvServiceTable& Services();
  // The modules, whether or not they are present to the programs.
  WindowOps& Windows();
  KeyboardOps& Keyboard();

  // The plain DOS screen: handles 0-2 write to it and read the keyboard.
  dos::Console& Console();
  // Cursor shape, key source and speaker for bios::InstallBios.
  bios::Devices BiosDevices();

  // Work for outside programs (the control socket): run from the
  // environment's own background procedure while a program waits for a
  // key, never while the program has switching locked. An outside call
  // that itself waits for a key lets the next one in. The descriptors, when
  // given, end the environment's idle wait as soon as one is readable, so a
  // caller is served at once rather than at the next tick.
  void SetOutsideService(std::function<void()> service,
                         std::function<std::vector<int>()> descriptors = nullptr);
  // Run at each pass of every key wait: the host's answer to Ctrl-C.
  void SetInterruptCheck(std::function<void()> check);
  // Run each time a key wait begins inside an outside call (a hand-over's
  // error box); when it gives true the wait ends at once, as if Enter had
  // been pressed. Returns the hook it replaces.
  std::function<bool()> SetOutsideWaitHook(std::function<bool()> hook);
  // Keeps the top window on the screen as it looks now, after its program
  // has closed it, until a key is pressed at the workstation: held boxes
  // show one at a time, oldest first, over every window, and each takes
  // the key that takes it away. False when no window is open.
  bool HoldTopWindow();
  std::size_t HeldWindows() const;
  // How many keys have come from the front end so far, those a held box
  // took among them.
  std::uint64_t KeysTaken() const;

  // The top window of the window screen as it stands: its title and the
  // text of its rows. Empty when no window is open.
  struct WindowText {
    std::string title;
    std::vector<std::string> rows;
  };
  std::optional<WindowText> TopWindow() const;

  // Composes the shown screen (window screen or plain DOS screen) and hands
  // it to the front end when something changed.
  void Present();
  // The screen as it was last composed.
  const screen::CellScreen& Screen() const;
  bool DosScreenShown() const;
  int SwitchLockDepth() const;

  struct Parts;

 private:
  std::unique_ptr<Parts> parts_;
};

}  // namespace env
