/*
 * Builds the screen, keyboard, windows, DOS console and service table as one group and forwards
 * the public calls to them. The parts refer to one another, so they live in a single heap object
 * that stays in place for the environment's life. Programs reach them through the service table
 * once Install has published it. Keys flow from the front end through the keyboard module, which
 * may spend one on dismissing a held box before a program sees it.
 */
#include "platform/env/environment.h"

#include "platform/env/display.h"
#include "platform/env/dos_screen.h"
#include "platform/env/keyboard_module.h"
#include "platform/env/service_table.h"
#include "platform/env/windows_module.h"

namespace env {

namespace {

// The PC speaker on a terminal: the bell rings once for each tone.
class BellSpeaker : public bios::Speaker {
 public:
  explicit BellSpeaker(screen::FrontEnd& frontEnd) : frontEnd_(frontEnd) {}
  // A tone of 0 Hz rings nothing, and NoSound has nothing to stop.
  void Sound(unsigned hz) override {
    if (hz > 0) frontEnd_.Bell();
  }
  void NoSound() override {}

 private:
  screen::FrontEnd& frontEnd_;
};

}  // namespace

// Members are built in declaration order: cursor, display and services must stay ahead of the
// keyboard, windows and DOS screen that are handed them.
struct Environment::Parts {
  Parts(screen::FrontEnd& frontEnd, const EnvironmentOptions& options)
      : options(options),
        display(frontEnd, cursor),
        keyboard(display, services, options.tick),
        windows(display, keyboard, options.expandedMemory),
        dos(display, keyboard),
        speaker(frontEnd) {
    // A windows module left out is still constructed; the display and the service table just get
    // null for it.
    display.Attach(&dos, options.windowsModule ? &windows : nullptr);
    // True means a held box was dismissed and the key is used up. The lambda keeps this, so a
    // Parts must not move.
    keyboard.SetKeyTaker([this] { return windows.DismissHeldWindow(); });
    services.SetModules({options.windowsModule ? &windows : nullptr, options.keyboardModule ? &keyboard : nullptr});
  }

  EnvironmentOptions options;
  bios::CursorState cursor;
  Display display;
  ServiceTable services;
  KeyboardModule keyboard;
  WindowsModule windows;
  DosScreen dos;
  BellSpeaker speaker;
  pc::Machine* machine = nullptr;
  pc::FarPtr tableAddress = 0;
};

Environment::Environment(screen::FrontEnd& frontEnd, EnvironmentOptions options)
    : parts_(std::make_unique<Parts>(frontEnd, options)) {}

// The stored machine pointer is compared with the current machine before it is used, so one that
// is no longer current is not touched.
Environment::~Environment() {
  // Leave no far address to a table that is gone.
  if (parts_->machine && pc::Machine::HasCurrent() && &pc::Machine::Current() == parts_->machine) {
    parts_->machine->Far().Withdraw(parts_->tableAddress);
  }
}

void Environment::Install(pc::Machine& machine) {
  parts_->machine = &machine;
  parts_->services.SetMachine(&machine);
  parts_->windows.SetMachine(&machine);
  // The cast comes first so that the published address is that of the EnvServiceTable interface.
  parts_->tableAddress = machine.Far().PublishObject(static_cast<EnvServiceTable*>(&parts_->services));
  machine.SetVector(kServiceVector, parts_->tableAddress);
}

EnvServiceTable& Environment::Services() { return parts_->services; }
WindowOps& Environment::Windows() { return parts_->windows; }
KeyboardOps& Environment::Keyboard() { return parts_->keyboard; }
dos::Console& Environment::Console() { return parts_->dos; }

bios::Devices Environment::BiosDevices() { return bios::Devices{parts_->cursor, parts_->keyboard, parts_->speaker}; }

void Environment::SetInterruptCheck(std::function<void()> check) {
  parts_->keyboard.SetInterruptCheck(std::move(check));
}

void Environment::SetOutsideService(std::function<void()> service, std::function<std::vector<int>()> descriptors) {
  parts_->keyboard.SetOutsideService(std::move(service), std::move(descriptors));
}

std::function<bool()> Environment::SetOutsideWaitHook(std::function<bool()> hook) {
  return parts_->keyboard.SetOutsideWaitHook(std::move(hook));
}

bool Environment::HoldTopWindow() { return parts_->windows.HoldTopWindow(); }
std::size_t Environment::HeldWindows() const { return parts_->windows.HeldWindows(); }
std::uint64_t Environment::KeysTaken() const { return parts_->keyboard.KeysTaken(); }

// A held box wins only while the window screen shows.
std::optional<Environment::WindowText> Environment::TopWindow() const {
  if (const Window* held = parts_->windows.ShownHeldWindow(); held && !parts_->display.DosShown()) {
    WindowText text{held->title, {}};
    for (int row = 1; row <= held->rows; ++row) text.rows.push_back(parts_->windows.RowText(*held, row));
    return text;
  }
  // The top window is last in the stack: with A and B open and C above them closed, B is returned.
  const std::vector<const Window*> stack = parts_->windows.Stack();
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    if (!(*it)->open) continue;
    WindowText text{(*it)->title, {}};
    for (int row = 1; row <= (*it)->rows; ++row) text.rows.push_back(parts_->windows.RowText(**it, row));
    return text;
  }
  return std::nullopt;
}

void Environment::Present() { parts_->display.Present(); }
const screen::CellScreen& Environment::Screen() const { return parts_->display.Screen(); }
bool Environment::DosScreenShown() const { return parts_->display.DosShown(); }
int Environment::SwitchLockDepth() const { return parts_->services.SwitchLockDepth(); }

}  // namespace env
