#include "frontend/fax_menu.h"

#include <array>
#include <string_view>

#include "common/environment.h"
#include "common/windows.h"

namespace frontend {

namespace {

constexpr std::array<std::string_view, 5> kItems{"Edit fax", "Send fax", "Scan fax", "Configuration", "Quit"};
constexpr std::string_view kQuitQuestion = "Sure you want to quit? ";

// Runs the chosen item; true when the menu is to end.
bool RunItem(std::int16_t item, const MenuActions& actions) {
  const std::function<void()>* action = nullptr;
  switch (item) {
    case 0: action = &actions.editFax; break;
    case 1: action = &actions.sendFax; break;
    case 2: action = &actions.scanFax; break;
    case 3: action = &actions.configuration; break;
    default: return common::Windows().AskYesNo(kQuitQuestion);
  }
  if (*action) (*action)();
  return false;
}

}  // namespace

void RunFaxMenu(const MenuActions& actions) {
  env::WindowOps& windows = common::Windows();
  env::WindowHandle menu = nullptr;
  common::MakeWindow(menu, 48, 0, 20, 5, 30, 10, 60, 20, "Fax Menu");
  windows.OpenWindow(menu);
  for (std::size_t i = 0; i < kItems.size(); ++i) windows.WriteAt(menu, 1, static_cast<std::uint16_t>(i + 1), kItems[i]);

  std::int16_t item = 0;
  bool done = false;
  while (!done) {
    pc::KeyText key = pc::kNoKey;
    windows.ChooseLine(menu, 1, 1, 20, 5, 1, 1, item, key);
    windows.DeactivateWindow(menu);
    if (key == pc::kEnter) {
      done = RunItem(item, actions);
      windows.ActivateWindow(menu);
    } else if (key == pc::kEsc) {
      done = windows.AskYesNo(kQuitQuestion);
    }
  }
  windows.CloseWindow(menu);
}

}  // namespace frontend
