// AskYesNo: the environment's own one-row question box.
#include <cctype>

#include "platform/env/attributes.h"
#include "platform/env/keyboard_module.h"
#include "platform/env/windows_module.h"

namespace env {

namespace {

constexpr int kQuestionRow = 12;
constexpr std::size_t kLongestQuestion = 76;

}  // namespace

bool WindowsModule::AskYesNo(std::string_view question) {
  question = question.substr(0, std::min(question.size(), kLongestQuestion));
  auto box = std::make_unique<Window>();
  box->style = kFramedStyle | kInputStyle;
  box->columns = static_cast<int>(question.size()) + 1;  // and a cell for the cursor
  box->rows = 1;
  box->ownCells.resize(static_cast<std::size_t>(box->columns) * 2);
  // The frame's columns are part of the rectangle; its rows lie around it.
  const int left = (screen::kColumns - box->columns - 2) / 2 + 1;
  box->Place(Rect{left, kQuestionRow, left + box->columns + 1, kQuestionRow});
  box->open = box->active = true;
  Window* w = box.get();
  stack_.push_back(std::move(box));
  PutText(*w, 1, 1, std::string(static_cast<std::size_t>(w->columns), ' '), colour::kText);
  PutText(*w, 1, 1, question, colour::kText);
  w->cursorColumn = w->columns;

  // The box goes on every way out, a key script that ran dry included.
  struct Remove {
    WindowsModule& module;
    Window* box;
    ~Remove() {
      std::erase_if(module.stack_, [&](const std::unique_ptr<Window>& p) { return p.get() == box; });
    }
  } remove{*this, w};

  for (;;) {
    KeyText key = pc::kNoKey;
    keyboard_.ReadKeyText(key);
    if (key == pc::kEsc) return false;
    if (key.At(2) != 0) continue;
    const int answer = std::toupper(static_cast<unsigned char>(key.At(1)));
    if (answer == 'Y') return true;
    if (answer == 'N') return false;
  }
}

}  // namespace env
