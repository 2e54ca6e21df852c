/*
 * Runs the main menu as a form whose five rows start the caller's actions or quit. RunFaxMenu puts
 * the actions and the window handle into a FaxMenu, which the form code passes to the functions in
 * the tables below. Choosing an item deactivates the window, so each item function activates it
 * again when its work is done. The menu is left through a confirmed AskQuit, reached from the last
 * item or from Esc.
 */
#include "frontend/fax_menu.h"

#include <array>
#include <string_view>

#include "common/environment.h"
#include "common/form.h"
#include "common/windows.h"

namespace frontend {

namespace {

using common::FormStep;

// The order has to match kItemActions, since a row number picks from both.
constexpr std::array<std::string_view, 5> kItems{"Edit fax", "Send fax", "Scan fax", "Configuration", "Quit"};
constexpr std::string_view kQuitQuestion = "Sure you want to quit? ";

struct FaxMenu {
  const MenuActions& actions;
  env::WindowHandle window = nullptr;
};

// An item runs on Enter, with the menu inactive; then the menu comes back.
template <std::function<void()> MenuActions::*Item>
FormStep RunItem(FaxMenu& menu, pc::KeyText& key) {
  if (key != pc::kEnter) return FormStep::kStay;
  // An empty function is passed over, and the window still comes back.
  if (const auto& action = menu.actions.*Item) action();
  common::Windows().ActivateWindow(menu.window);
  return FormStep::kStay;
}

FormStep AskQuit(FaxMenu&, pc::KeyText&) {
  return common::Windows().AskYesNo(kQuitQuestion) ? FormStep::kLeave : FormStep::kStay;
}

FormStep QuitItem(FaxMenu& menu, pc::KeyText& key) {
  if (key != pc::kEnter) return FormStep::kStay;
  const FormStep step = AskQuit(menu, key);
  // Runs after either answer, since the item was chosen with the menu inactive.
  common::Windows().ActivateWindow(menu.window);
  return step;
}

void Deactivate(FaxMenu& menu) { common::Windows().DeactivateWindow(menu.window); }

void WriteItems(FaxMenu& menu) {
  for (std::size_t i = 0; i < kItems.size(); ++i) {
    common::Windows().WriteAt(menu.window, 1, static_cast<int>(i + 1), kItems[i]);
  }
}

using MenuForm = common::Form<FaxMenu>;

constexpr MenuForm::Action kItemActions[] = {RunItem<&MenuActions::editFax>, RunItem<&MenuActions::sendFax>,
                                             RunItem<&MenuActions::scanFax>, RunItem<&MenuActions::configuration>,
                                             QuitItem};
constexpr MenuForm::CommandKey kCommandKeys[] = {{0, AskQuit}};  // Esc

constexpr MenuForm kMenuForm{
    .rows = {.column = 1, .row = 1, .width = 20, .count = kItems.size()},
    .rowActions = kItemActions,
    .commandKeys = kCommandKeys,
    .labels = WriteItems,
    .chosen = Deactivate,
};

}  // namespace

void RunFaxMenu(const MenuActions& actions) {
  FaxMenu menu{actions};
  common::RunDialog(common::kFaxMenuWindow, kMenuForm, menu, menu.window);
}

}  // namespace frontend
