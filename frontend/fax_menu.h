#pragma once
// The fax menu: the front-end's main window.
#include <functional>

namespace frontend {

// What the menu's first four items run.
struct MenuActions {
  std::function<void()> editFax, sendFax, scanFax, configuration;
};

// Runs until the user quits and confirms.
void RunFaxMenu(const MenuActions& actions);

}  // namespace frontend
