#include "frontend/fax_menu.h"

#include <string_view>

#include "common/environment.h"
#include "common/form.h"
#include "common/windows.h"

namespace frontend {

namespace {

using common::FormStep;

constexpr std::string_view kQuitQuestion = "Sure you want to quit? ";

struct FaxMenu {
  const MenuActions& actions;
  env::WindowHandle window = nullptr;
};

// An item runs on Enter, with the menu inactive; then the menu comes back.
template <std::function<void()> MenuActions::*Item>
FormStep RunItem(FaxMenu& menu, const common::FormPlace&, pc::KeyText& key) {
  if (key != pc::kEnter) return FormStep::kStay;
  if (const auto& action = menu.actions.*Item) action();
  common::Windows().ActivateWindow(menu.window);
  return FormStep::kStay;
}

FormStep AskQuit(FaxMenu&, pc::KeyText&) {
  return common::Windows().AskYesNo(kQuitQuestion) ? FormStep::kLeave : FormStep::kStay;
}

FormStep QuitItem(FaxMenu& menu, const common::FormPlace&, pc::KeyText& key) {
  if (key != pc::kEnter) return FormStep::kStay;
  const FormStep step = AskQuit(menu, key);
  common::Windows().ActivateWindow(menu.window);
  return step;
}

void Deactivate(FaxMenu& menu) { common::Windows().DeactivateWindow(menu.window); }

using MenuForm = common::Form<FaxMenu>;
using MenuItem = common::FormRow<FaxMenu>;

constexpr MenuItem kItems[] = {
    {.label = "Edit fax", .action = RunItem<&MenuActions::editFax>},
    {.label = "Send fax", .action = RunItem<&MenuActions::sendFax>},
    {.label = "Scan fax", .action = RunItem<&MenuActions::scanFax>},
    {.label = "Configuration", .action = RunItem<&MenuActions::configuration>},
    {.label = "Quit", .action = QuitItem},
};
constexpr MenuForm::CommandKey kCommandKeys[] = {{0, AskQuit}};  // Esc

constexpr MenuForm kMenuForm{
    .bar = {.column = 1, .row = 1, .width = 20},
    .rows = kItems,
    .commandKeys = kCommandKeys,
    .chosen = Deactivate,
};

}  // namespace

void RunFaxMenu(const MenuActions& actions) {
  FaxMenu menu{actions};
  common::RunDialog(common::kFaxMenuWindow, kMenuForm, menu, menu.window);
}

}  // namespace frontend
