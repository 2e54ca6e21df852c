#include "apps/rixo/send_command.h"

#include <sstream>

#include "apps/office/user_folder.h"
#include "apps/rixo/commands.h"

namespace rixo {

SendParse ParseSend(const std::vector<std::string>& args) {
  SendParse parse;
  SendRequest& request = parse.request;
  std::vector<std::string> words;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || !arg.starts_with("--")) {
      words.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--cover") {
      request.cover = true;
    } else if (arg != "--to" && arg != "--list" && arg != "--subject" && arg != "--note") {
      return {{}, "unknown option " + arg};
    } else if (i + 1 >= args.size()) {
      return {{}, arg + " needs a value"};
    } else if (arg == "--to") {
      office::DestinationAsked asked;
      i += static_cast<std::size_t>(office::AskedFromWords(args[i + 1], i + 2 < args.size() ? &args[i + 2] : nullptr, asked));
      request.destinations.push_back(std::move(asked));
    } else if (arg == "--list") {
      request.destinations.push_back({office::DestinationAsked::Kind::kList, "", "", args[++i]});
    } else {
      (arg == "--subject" ? request.subject : request.note) = args[++i];
      request.cover = true;
    }
  }
  // Without --to or --list, the first word is the number, as it always was.
  if (request.destinations.empty() && !words.empty()) {
    if (words[0].find('@') != std::string::npos)
      return {{}, "NUMBER holds an @; the destination's name goes with --to NAME"};
    request.destinations.push_back({office::DestinationAsked::Kind::kNumber, "", words[0], {}});
    words.erase(words.begin());
  }
  if (request.destinations.empty() || words.empty()) return {{}, ""};
  request.files.assign(words.begin(), words.end());
  return parse;
}

int RunSend(const CommandCall& call) {
  SendParse parse = ParseSend(call.args);
  if (parse.request.files.empty()) {
    if (!parse.error.empty()) call.err << "rixo send: " << parse.error << "\n";
    call.err << CommandUsage(*FindCommand("send"));
    return kSendUnreadable;
  }
  parse.request.driveC = call.driveC;
  parse.request.configFolder = office::UserConfigFolder();
  // Each fax goes to the workstation of the send's own drive C:, answered
  // within the send's --wait.
  const HandOverFunction handOver = [&call](const std::string& document, const std::string& destination) {
    std::ostringstream said, complained;
    const CommandCall handover{"handover", {document, destination}, call.drives, call.driveC, call.deadline, said,
                               complained};
    HandOverAnswer answer;
    answer.exitCode = RunHandover(handover);
    answer.out = said.str();
    answer.err = complained.str();
    return answer;
  };
  return Send(parse.request, handOver, call.out, call.err).exitCode;
}

}  // namespace rixo
