#include "apps/rixo/commands.h"

#include <charconv>

#include "apps/rixo/workstation.h"

namespace rixo {

namespace {

std::string UsageLine(const Command& command) {
  const std::string args = *command.usage ? std::string(" ") + command.usage : "";
  return std::string("usage: rixo ") + command.name + " [--drive X=DIR]... [--wait SECONDS]" + args;
}

// Reads --drive and --wait wherever they stand; false, with a line on err,
// for a bad one.
bool TakeCommonOptions(const std::vector<std::string>& words, CommandCall& call) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word != "--drive" && word != "--wait") {
      call.args.push_back(word);
      continue;
    }
    if (i + 1 >= words.size()) {
      call.err << "rixo " << call.name << ": " << word << " needs a value\n";
      return false;
    }
    const std::string& value = words[++i];
    if (word == "--drive") {
      if (value.size() < 3 || value[1] != '=' || !std::isalpha(static_cast<unsigned char>(value[0]))) {
        call.err << "rixo " << call.name << ": --drive takes X=DIR: " << value << "\n";
        return false;
      }
      call.drives[static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])))] = value.substr(2);
      continue;
    }
    int seconds = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    if (error != std::errc() || end != value.data() + value.size() || seconds < 1 || seconds > 3600) {
      call.err << "rixo " << call.name << ": --wait takes whole seconds, 1 to 3600: " << value << "\n";
      return false;
    }
    call.deadline = std::chrono::seconds(seconds);
  }
  return true;
}

}  // namespace

const std::vector<Command>& Commands() {
  static const std::vector<Command> table{
      {"handover", "DOCUMENT DESTINATION", "hand a document in the FAX folder to the monitor, to be sent",
       RunHandover, ServeHandover},
      {"queue", "", "list the waiting tasks, the event on the line and the last that ended", RunQueue, ServeQueue},
      {"cancel", "HANDLE", "cancel a waiting task, or abort the event on the line", RunCancel, ServeCancel},
      {"send", "[--to NAME] [--password-file FILE] NUMBER FILE...",
       "turn files into fax pages and hand them over as one fax (ten pages a fax)", RunSend, nullptr},
      {"call-in", "[--from NUMBER] [--ident ID] FILE...",
       "a station calls the workstation and sends the files' pages; ends 0 once they were received", RunCallIn,
       ServeCallIn},
      {"inbox", "", "list the received faxes in the inbox folder, newest first", RunInbox, nullptr},
      {"view", "FILE [--page N] [--mode symbols|sixel|kitty]",
       "show a fax page (TIFF, PCX, or an inbox PDF) in the terminal", RunView, nullptr},
  };
  return table;
}

const Command* FindCommand(std::string_view name) {
  for (const Command& command : Commands())
    if (name == command.name) return &command;
  return nullptr;
}

int CommandCall::Print(const ControlReply& reply) const {
  out << reply.out;
  err << reply.err;
  return reply.exitCode;
}

Exchange CommandCall::TryWorkstation() const {
  const SocketPath socket = Socket();
  if (socket.path.empty()) return {ExchangeState::NoWorkstation, {}};
  ControlRequest request{{name}};
  request.words.insert(request.words.end(), args.begin(), args.end());
  return Ask(socket.path, request, deadline);
}

int CommandCall::AskWorkstation() const {
  const Exchange exchange = TryWorkstation();
  const std::string where = Socket().path.empty() ? Socket().error : Socket().path;
  switch (exchange.state) {
    case ExchangeState::Answered:
      return Print(exchange.reply);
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
  return kCommandNoAnswer;
}

int RunCommand(const Command& command, const std::vector<std::string>& words, std::ostream& out,
               std::ostream& err) {
  CommandCall call{command.name, {}, {}, {}, std::chrono::seconds(30), out, err};
  if (!TakeCommonOptions(words, call)) {
    err << UsageLine(command) << "\n";
    return kCommandUsage;
  }
  call.driveC = call.drives.count('C') ? std::filesystem::path(call.drives['C']) : DefaultDriveFolder();
  return command.run(call);
}

void ServeRequest(Workstation& ws, const ControlRequest& request, ControlAnswer& answer) {
  const Command* command = request.words.empty() ? nullptr : FindCommand(request.words[0]);
  if (!command || !command->serve) {
    answer.Err() << "rixo: this workstation does not know the command "
                 << (request.words.empty() ? std::string("(none)") : request.words[0]) << "\n";
    answer.Send(kCommandUsage);
    return;
  }
  command->serve(ws, {request.words.begin() + 1, request.words.end()}, answer);
}

std::string CommandUsage(const Command& command) { return UsageLine(command) + "\n"; }

}  // namespace rixo
