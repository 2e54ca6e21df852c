#include <algorithm>
#include <string>

#include "common/environment.h"
#include "common/text.h"
#include "common/windows.h"
#include "platform/bios/bios_calls.h"
#include "platform/rtl/system.h"

namespace common {

namespace {

constexpr unsigned kToneHz = 400;
constexpr unsigned kToneMs = 200;

// The key as AskKey names it: its character in upper case, or a word.
std::string AnswerOf(const pc::KeyText& key) {
  if (key == pc::kEsc) return "ESC";
  if (key == pc::kEnter) return "CR";
  if (key == pc::kSpace) return "SP";
  return UpperText(std::string(1, key.At(1)));
}

// keys ends with a blank; "ALL " takes everything, else a whole item must match.
bool Accepts(std::string_view keys, std::string_view answer) {
  if (keys == "ALL ") return true;
  std::uint8_t position = 0;
  while (position < keys.size()) {
    // For "Y CR " the position goes 0, 2, 5 and the items are "Y" and "CR"; at 5, the list's
    // length, the loop ends. A typed C gives "C", which does not match "CR".
    if (NextListItem(keys, " ", position) == answer) return true;
  }
  return false;
}

// The reverse of AnswerOf; a letter stays in upper case, so a typed y is returned as 'Y'.
char CharacterOf(std::string_view answer) {
  if (answer == "ESC") return 27;
  if (answer == "CR") return 13;
  if (answer == "SP") return ' ';
  return answer.empty() ? '\0' : answer.front();
}

std::string CurrentTaskName() {
  const env::TaskRecord* task = Env().CurrentTaskPtr();
  return task ? task->name.Str() : std::string();
}

bool DosScreenShown() {
  const bool* flag = Windows().DosScreenFlag();
  return flag && *flag;
}

}  // namespace

char AskKey(std::string_view title, std::string_view question, std::string_view keys) {
  // The added blank lets a caller's "all" become the "ALL " that Accepts tests for.
  const std::string list = (UpperText(keys) + " ").substr(0, kTextCapacity);
  const std::string text = std::string(question.substr(0, std::min(question.size(), kTextCapacity)));
  const auto length = static_cast<std::uint8_t>(text.size());
  const auto half = static_cast<std::uint8_t>(length / 2);

  env::WindowHandle box = nullptr;
  MakeWindow(box, AskKeyWindow(length, title));
  env::WindowOps& windows = Windows();
  windows.OpenWindow(box);
  windows.WriteAt(box, 1, 1, text);
  std::string answer;
  do {
    pc::KeyText key = pc::kNoKey;
    // The box's screen edge, given as a text-area place, is its last cell.
    windows.GotoAt(box, 41 + half, 20);
    Keyboard().ReadKeyText(key);
    answer = AnswerOf(key);
  } while (!Accepts(list, answer));
  windows.CloseWindow(box);
  return CharacterOf(answer);
}

void ErrorBox(std::string_view message) {
  const std::string text = std::string(message.substr(0, std::min(message.size(), kTextCapacity)));
  bios::Sound(kToneHz);
  const auto length = static_cast<std::uint8_t>(text.size());
  if (DosScreenShown()) {
    rtl::WriteLn("************* ERROR ***************");
    rtl::WriteLn("Task: " + CurrentTaskName());
    rtl::WriteLn("Message: " + text);
    rtl::WriteLn("***********************************");
    rtl::Delay(kToneMs);
    bios::NoSound();
    // On the DOS screen no key is awaited; the program goes on once the tone has ended.
    return;
  }
  env::WindowHandle box = nullptr;
  MakeWindow(box, ErrorWindow(length));
  env::WindowOps& windows = Windows();
  windows.SetWindowFooter(box, "Press any key to continue");
  windows.OpenWindow(box);
  windows.WriteAt(box, 1, 1, text);
  rtl::Delay(kToneMs);
  // The tone is stopped before the key is read, or it would sound until the user answered.
  bios::NoSound();
  pc::KeyText key = pc::kNoKey;
  Keyboard().ReadKeyText(key);
  windows.CloseWindow(box);
}

}  // namespace common
