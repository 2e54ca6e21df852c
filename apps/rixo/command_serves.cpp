// The workstation's side of the commands: each request answered by the
// serve of its command, its words read by the same rules as in the shell.
#include "apps/rixo/commands.h"

#include <utility>

namespace rixo {

namespace {

// The commands a workstation answers; the others never ask it.
ServeFunction ServeOf(std::string_view name) {
  static const std::pair<std::string_view, ServeFunction> kServes[] = {
      {"handover", ServeHandover}, {"queue", ServeQueue}, {"cancel", ServeCancel}, {"call-in", ServeCallIn}};
  for (const auto& [command, serve] : kServes)
    if (command == name) return serve;
  return nullptr;
}

}  // namespace

void ServeRequest(Workstation& ws, const ControlRequest& request, ControlAnswer& answer) {
  const Command* command = request.words.empty() ? nullptr : FindCommand(request.words[0]);
  const ServeFunction serve = command ? ServeOf(command->name) : nullptr;
  if (!serve) {
    answer.Err() << "rixo: this workstation does not know the command "
                 << (request.words.empty() ? std::string("(none)") : request.words[0]) << "\n";
    answer.Send(kCommandUsage);
    return;
  }
  const CommandWords words = ReadCommandWords({request.words.begin() + 1, request.words.end()}, command->options);
  if (!words.error.empty()) return answer.Send(UsageError(*command, answer.Err(), words.error));
  serve(ws, words, answer);
}

}  // namespace rixo
