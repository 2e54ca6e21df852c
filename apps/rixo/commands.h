#pragma once
// The `rixo` sub-commands: one table, one file per command. A command runs
// in the shell (run) and, when it needs the running workstation, sends its
// words over the control socket of its C: folder, where the workstation
// answers them (serve, command_serves.cpp) in the programs' flow of control.
// The table knows nothing of the workstation, so that the commands that
// only ask it have a small program of their own (thin_main.cpp).
#include <chrono>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "apps/rixo/command_words.h"
#include "apps/rixo/control_client.h"
#include "apps/rixo/control_socket.h"
#include "apps/rixo/exit_codes.h"

namespace rixo {

class Workstation;

// A sub-command as the shell gives it.
struct CommandCall {
  std::string name;
  std::vector<std::string> args;          // the operands
  std::map<char, std::string> drives;     // --drive X=DIR
  std::filesystem::path driveC;           // the C: folder: --drive C=DIR or the default
  std::chrono::milliseconds deadline{30000};  // --wait SECONDS
  std::ostream& out;
  std::ostream& err;
  CommandWords words = {};                // the command's own options, and the operands

  // The workstation's control socket for this C: folder.
  SocketPath Socket() const { return ControlSocketPath(driveC); }
  // Sends the name and these words (RequestWords) to the running
  // workstation and prints its answer; returns its exit code, or says why
  // there is none.
  int AskWorkstation(const std::vector<std::string>& request) const;
  // The same, but the exchange is handed back, for a command that can do
  // without the workstation or reads the answer itself.
  Exchange TryWorkstation(const std::vector<std::string>& request) const;
  // Prints what an exchange came to: the reply's texts, or why there is
  // none; returns the exit code.
  int Report(const Exchange& exchange) const;
};

using ServeFunction = void (*)(Workstation& ws, const CommandWords& words, ControlAnswer& answer);

// The options every command of a kind takes: those that ask the
// workstation --drive and --wait, those that read its files --drive only.
enum class CommonOptions { kDriveAndWait, kDrive, kNone };

struct Command {
  const char* name;
  const char* usage;    // the arguments, for the usage line
  const char* summary;  // one line for --help
  // Its own options, beside --drive and --wait; the workstation reads a
  // request's words by the same rules.
  std::vector<OptionRule> options;
  int (*run)(const CommandCall& call);
  CommonOptions common = CommonOptions::kDriveAndWait;
  // The exit code of words it does not take: a mail server's for mail-in.
  int usageCode = kCommandUsage;
};

const std::vector<Command>& Commands();
const Command* FindCommand(std::string_view name);
// "usage: rixo NAME [--drive X=DIR]... [--wait SECONDS] ARGS" and a line end.
std::string CommandUsage(const Command& command);
// "rixo NAME [--drive X=DIR]... [--wait SECONDS] ARGS", as --help lists it.
std::string CommandSynopsis(const Command& command);
// "rixo NAME: " + problem and the usage line; the command's usage code.
int UsageError(const Command& command, std::ostream& err, const std::string& problem = "");

// `rixo NAME ARGS...`: reads the words by the command's rules and runs it.
int RunCommand(const Command& command, const std::vector<std::string>& words, std::ostream& out,
               std::ostream& err);
// The workstation's answer to a request: the serve of the named command
// (command_serves.cpp).
void ServeRequest(Workstation& ws, const ControlRequest& request, ControlAnswer& answer);

// The commands of this folder, each in its own file.
int RunHandover(const CommandCall& call);
// The bytes a hand-over's DOCUMENT and DESTINATION may each hold.
inline constexpr std::size_t kMostHandoverText = 255;
// Why these words cannot be handed over ("usage" for their count); empty
// when they can.
std::string HandoverProblem(const std::vector<std::string>& args);
void ServeHandover(Workstation& ws, const CommandWords& words, ControlAnswer& answer);
int RunQueue(const CommandCall& call);
void ServeQueue(Workstation& ws, const CommandWords& words, ControlAnswer& answer);
int RunCancel(const CommandCall& call);
void ServeCancel(Workstation& ws, const CommandWords& words, ControlAnswer& answer);
// send_command.cpp: it reads its own options, --drive among them.
int RunSend(const CommandCall& call);
int RunCallIn(const CommandCall& call);
int RunMailIn(const CommandCall& call);
void ServeCallIn(Workstation& ws, const CommandWords& words, ControlAnswer& answer);
int RunInbox(const CommandCall& call);
int RunView(const CommandCall& call);
// The folder received faxes go to for this C: folder: CAS.INI's
// inbox-directory, or the user's data folder's rixo/Inbox.
std::filesystem::path InboxFolderOf(const std::filesystem::path& driveC);

}  // namespace rixo
