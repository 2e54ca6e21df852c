// The one-line entry of a new base name, asked by the picker in create mode.
#include <string>

#include "common/environment.h"
#include "common/text.h"
#include "common/windows.h"
#include "picker/file_picker.h"

namespace picker {

namespace {

constexpr std::size_t kBaseNameLength = 8;

// A base name may hold none of these; such a name is asked again. Besides
// the blank, "*", ".", "?" and "\" they are the characters DOS refuses in a
// name: a name holding one would give a file that can never be made.
bool UsableBaseName(std::string_view name) {
  return name.find_first_of(" *.?\\\"+,/:;<=>[]|") == std::string_view::npos;
}

}  // namespace

void AskName(pc::CountedString<255>& name, std::string_view /*pattern*/, std::string_view title) {
  auto& windows = common::Windows();
  env::WindowHandle window = nullptr;
  common::MakeWindow(window, common::kNameEntryWindow, title);
  windows.OpenWindow(window);
  name.Assign("");
  pc::KeyText key;
  do {
    key = pc::kNoKey;
    std::string typed = common::TrimUpper(windows.EditFieldEx(window, 5, 1, 8, 9, name.View(), "_", key));
    if (!UsableBaseName(typed)) typed.clear();
    // The field takes one character more than a DOS base name holds.
    if (typed.size() > kBaseNameLength) typed.resize(kBaseNameLength);
    if (key == pc::kEsc) typed.assign(1, '*');
    name = typed;
  } while (key != pc::kEsc && name.Empty());
  windows.CloseWindow(window);
}

}  // namespace picker
