#include "frontend/fax_menu.h"

#include <array>
#include <string_view>

#include "common/environment.h"
#include "common/form.h"
#include "common/windows.h"

namespace frontend {

namespace {

using common::FormStep;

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
  common::Windows().ActivateWindow(menu.window);
  return step;
}

void Deactivate(FaxMenu& menu) { common::Windows().DeactivateWindow(menu.window); }

using MenuForm = common::Form<FaxMenu>;

constexpr MenuForm::Action kItemActions[] = {RunItem<&MenuActions::editFax>, RunItem<&MenuActions::sendFax>,
                                             RunItem<&MenuActions::scanFax>, RunItem<&MenuActions::configuration>,
                                             QuitItem};
constexpr MenuForm::CommandKey kCommandKeys[] = {{0, AskQuit}};  // Esc

constexpr MenuForm kMenuForm{
    .rows = {.column = 1, .row = 1, .width = 20, .count = kItems.size()},
    .rowActions = kItemActions,
    .commandKeys = kCommandKeys,
    .chosen = Deactivate,
};

}  // namespace

void RunFaxMenu(const MenuActions& actions) {
  env::WindowOps& windows = common::Windows();
  FaxMenu menu{actions};
  common::MakeWindow(menu.window, common::kFaxMenuWindow);
  windows.OpenWindow(menu.window);
  for (std::size_t i = 0; i < kItems.size(); ++i) windows.WriteAt(menu.window, 1, static_cast<int>(i + 1), kItems[i]);
  std::int16_t item = 0;
  common::RunForm(windows, menu.window, kMenuForm, menu, item);
  windows.CloseWindow(menu.window);
}

}  // namespace frontend
