/*
 * Holds the table of sub-commands and carries one from its typed words to its exit code.
 * RunCommand joins the common option rules with the command's own, reads the words, works out the
 * drives and the deadline, and then calls the command's run function. A command that needs the
 * workstation goes through TryWorkstation, which sends the command's name and words to the socket
 * of the C: folder, and Report, which turns the outcome into texts and an exit code. Words that
 * break the rules end in UsageError with the command's own usage code.
 */
#include "apps/rixo/commands.h"

#include <cctype>
#include <cstdint>
#include <iterator>

#include "apps/office/fax_number.h"
#include "apps/rixo/options.h"
#include "apps/rixo/send_command.h"
#include "platform/text/upper_case.h"

namespace rixo {

namespace {

std::string UsageLine(const Command& command) { return "usage: " + CommandSynopsis(command); }

using Kind = OptionRule::Kind;

// The order matters: RunCommand takes the first none, one or two of these, so --drive must stay
// ahead of --wait for the commands that take --drive only.
const OptionRule kCommonRules[] = {
    {"--drive", Kind::kText, 3, 4096, true, "X=DIR, a drive letter and a folder"},
    {"--wait", Kind::kNumber, 1, 3600, false, "whole seconds, 1 to 3600"},
};

// A caller's key for a request it may send again: never queued twice.
const OptionRule kRequestId{"--id", Kind::kText, 1, 64, false, "a request id of 1 to 64 characters"};

// The drives of --drive; false, with a line on err, for one that is not X=DIR.
bool TakeDrives(const CommandWords& words, CommandCall& call) {
  // A letter given twice keeps its last folder, and case makes no difference: "c=/a" and then
  // "C=/b" leaves C at /b.
  for (const std::string& value : words.All("--drive")) {
    // The size is tested first, so that value[1] is there to be read.
    if (value.size() < 3 || value[1] != '=' || !std::isalpha(static_cast<unsigned char>(value[0]))) {
      call.err << "rixo " << call.name << ": --drive takes X=DIR: " << value << "\n";
      return false;
    }
    call.drives[text::UpperCase(value[0])] = value.substr(2);
  }
  return true;
}

}  // namespace

// The --to rule uses this to decide whether the word after a name is its number: a word
// office::FaxNumberProblem finds nothing wrong with is taken along, another is left to be read as
// an operand or option.
bool IsNumberWord(std::string_view word) { return office::FaxNumberProblem(word).empty(); }

// Built once, on the first call, and kept until the program ends, so pointers from FindCommand
// stay valid. Entries that stop early take the defaults of Command: both common options and
// kCommandUsage.
const std::vector<Command>& Commands() {
  static const std::vector<Command> table{
      {"handover", "[--id KEY] DOCUMENT DESTINATION", "hand a document in the FAX folder to the monitor, to be sent",
       {kRequestId}, RunHandover},
      {"queue", "", "list the waiting tasks, the event on the line and the last that ended", {}, RunQueue},
      {"cancel", "HANDLE", "cancel a waiting task, or abort the event on the line", {}, RunCancel},
      {"send", "[--to NAME [NUMBER] | --to @GROUP | --list FILE]... [--cover] [--subject TEXT] [--note TEXT] [--password-file FILE] [--id KEY] [NUMBER] FILE...",
       "turn files into fax pages once and hand them over as one fax per destination (ten pages a fax)",
       {{"--to", Kind::kText, 1, 255, true, "a name, or @GROUP; NUMBER after it when it has one", IsNumberWord},
        {"--list", Kind::kText, 1, 4096, true, "a file of destinations"},
        {"--cover", Kind::kFlag},
        {"--subject", Kind::kText, 0, 200, false, "one line of at most 200 bytes"},
        {"--note", Kind::kText, 0, 2000, false, "a text of at most 2000 bytes", nullptr, true},
        {"--password-file", Kind::kText, 1, 4096, false, "a file whose first line opens an encrypted PDF, or -"},
        kRequestId},
       RunSend},
      {"mail-in", "[--sender ADDRESS] [--recipient ADDRESS] < MESSAGE",
       "fax a mail that a mail server delivers on standard input; its sender gets the outcome by mail",
       {{"--sender", Kind::kText, 0, 254, false, "a mail address, or nothing for a bounce"},
        {"--recipient", Kind::kText, 1, 254, false, "a mail address"}},
       RunMailIn, CommonOptions::kDriveAndWait, kMailInUsage},
      {"call-in", "[--from NUMBER] [--ident ID] FILE...",
       "a station calls the workstation and sends the files' pages; ends 0 once they were received",
       {{"--from", Kind::kText, 0, 46, false, "a number of at most 46 characters"},
        {"--ident", Kind::kText, 1, 20, false, "1 to 20 characters"},
        // The workstation's own: how far a call rung in has got.
        {"--ticket", Kind::kNumber, 1, UINT32_MAX}},
       RunCallIn},
      {"inbox", "", "list the received faxes in the inbox folder, newest first", {}, RunInbox,
       CommonOptions::kDrive},
      {"view", "FILE [--page N] [--mode symbols|sixel|kitty]",
       "show a fax page (TIFF, PCX, or an inbox PDF) in the terminal",
       {{"--page", Kind::kNumber, 1, 1000000, false, "a page number"},
        {"--mode", Kind::kText, 1, 16, false, "symbols, sixel or kitty"}},
       RunView, CommonOptions::kNone},
  };
  return table;
}

// Names must match exactly, case included; an unknown one gives nullptr, which callers with a name
// from outside must test.
const Command* FindCommand(std::string_view name) {
  for (const Command& command : Commands())
    if (name == command.name) return &command;
  return nullptr;
}

Exchange CommandCall::TryWorkstation(const std::vector<std::string>& request) const {
  const SocketPath socket = Socket();
  // Without a socket path there is nothing to ask; Report then shows the reason in place of the
  // path.
  if (socket.path.empty()) return {ExchangeState::NoWorkstation, {}};
  // The name has to be the first word: ServeRequest picks the command by it and reads the rest by
  // that command's rules.
  ControlRequest words{{name}};
  words.words.insert(words.words.end(), request.begin(), request.end());
  return Ask(socket.path, words, deadline);
}

int CommandCall::AskWorkstation(const std::vector<std::string>& request) const {
  return Report(TryWorkstation(request));
}

int CommandCall::Report(const Exchange& exchange) const {
  const std::string where = Socket().path.empty() ? Socket().error : Socket().path;
  switch (exchange.state) {
    // The workstation's texts and exit code pass through unchanged, so the shell ends as if the
    // command had run there.
    case ExchangeState::Answered:
      out << exchange.reply.out;
      err << exchange.reply.err;
      return exchange.reply.exitCode;
    case ExchangeState::NoWorkstation:
      err << "rixo " << name << ": no fax workstation is running on " << driveC.string() << " (nothing answers at "
          << where << ")\n";
      return kCommandNoWorkstation;
    case ExchangeState::NotOurs:
      err << "rixo " << name << ": " << where << " belongs to another user; nothing was sent\n";
      return kCommandNoAnswer;
    case ExchangeState::NoAnswer:
      err << "rixo " << name << ": the workstation did not answer within "
          << std::chrono::duration_cast<std::chrono::seconds>(deadline).count() << " s\n";
      return kCommandNoAnswer;
    case ExchangeState::TooLong:
      err << "rixo " << name << ": the arguments are too long\n";
      return kCommandUsage;
  }
  // For a state that none of the cases names.
  return kCommandNoAnswer;
}

int RunCommand(const Command& command, const std::vector<std::string>& words, std::ostream& out,
               std::ostream& err) {
  // How many of the common rules apply. For inbox it is 1, so --wait is refused there as an
  // unknown option.
  const std::size_t common = command.common == CommonOptions::kDriveAndWait ? 2 : command.common == CommonOptions::kDrive ? 1 : 0;
  std::vector<OptionRule> rules(std::begin(kCommonRules), std::begin(kCommonRules) + common);
  rules.insert(rules.end(), command.options.begin(), command.options.end());
  CommandWords read = ReadCommandWords(words, rules);
  if (!read.error.empty()) return UsageError(command, err, read.error);
  CommandCall call{command.name, read.operands, {}, {}, std::chrono::seconds(30), out, err};
  // TakeDrives has already written what is wrong, so only the usage line is added.
  if (!TakeDrives(read, call)) return UsageError(command, err);
  // Also reached by commands that do not take --wait; they get the 30 seconds.
  call.deadline = std::chrono::seconds(read.Number("--wait", 30));
  // Taken out once used, so that the options handed to the command are its own.
  read.options.erase("--drive");
  read.options.erase("--wait");
  call.words = std::move(read);
  // The key is a capital C because TakeDrives stores letters in upper case; the default folder is
  // asked for only when no C was given.
  call.driveC = call.drives.count('C') ? std::filesystem::path(call.drives['C']) : DefaultDriveFolder();
  return command.run(call);
}

std::string CommandUsage(const Command& command) { return UsageLine(command) + "\n"; }

// A command without arguments gets no trailing blank: queue gives "rixo queue [--drive X=DIR]...
// [--wait SECONDS]".
std::string CommandSynopsis(const Command& command) {
  std::string line = std::string("rixo ") + command.name;
  if (command.common != CommonOptions::kNone) line += " [--drive X=DIR]...";
  if (command.common == CommonOptions::kDriveAndWait) line += " [--wait SECONDS]";
  return *command.usage ? line + " " + command.usage : line;
}

// The code returned is the command's, not a fixed one, so a caller can return this call's result
// directly.
int UsageError(const Command& command, std::ostream& err, const std::string& problem) {
  if (!problem.empty()) err << "rixo " << command.name << ": " << problem << "\n";
  err << CommandUsage(command);
  return command.usageCode;
}

}  // namespace rixo
