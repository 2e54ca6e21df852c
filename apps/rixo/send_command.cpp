/*
 * Reads the words of a send into a SendRequest and carries it out. RunSend parses first, then adds
 * the drive and configuration folder that ParseSend leaves unset, then calls Send with a function
 * that runs the handover command for each fax and catches what it prints. A parse error ends in a
 * usage message before anything is converted.
 */
#include "apps/rixo/send_command.h"

#include <sstream>

#include "apps/office/fax_number.h"
#include "apps/office/user_folder.h"
#include "apps/rixo/commands.h"

namespace rixo {


// The returned function holds call by reference, so it must not outlive it.
HandOverFunction HandOverFor(const CommandCall& call) {
  // Each fax goes to the workstation of the call's own drive C:, answered
  // within the call's --wait.
  return [&call](const std::string& document, const std::string& destination, const std::string& id) {
    // Caught rather than printed: Send finds the event number in this text and rewords it before
    // showing it.
    std::ostringstream said, complained;
    CommandCall handover{"handover", {document, destination}, call.drives, call.driveC, call.deadline, said,
                         complained};
    if (!id.empty()) handover.words.options["--id"] = {id};
    HandOverAnswer answer;
    answer.exitCode = RunHandover(handover);
    answer.out = said.str();
    answer.err = complained.str();
    return answer;
  };
}

SendParse ParseSend(const CommandWords& words) {
  SendParse parse;
  SendRequest& request = parse.request;
  for (const std::vector<std::string>& to : words.occurrences.count("--to") ? words.occurrences.at("--to")
                                                                            : std::vector<std::vector<std::string>>{}) {
    office::DestinationAsked asked;
    office::AskedFromWords(to[0], to.size() > 1 ? &to[1] : nullptr, asked);
    request.destinations.push_back(std::move(asked));
  }
  // Lists go after the --to destinations, whatever their order on the command line.
  for (const std::string& list : words.All("--list"))
    request.destinations.push_back({office::DestinationAsked::Kind::kList, "", "", list});
  request.subject = words.Text("--subject");
  request.note = words.Text("--note");
  // A subject or a note is printed on the cover sheet, so either one asks for it.
  request.cover = words.Has("--cover") || words.Has("--subject") || words.Has("--note");
  request.id = words.Text("--id");
  request.passwordFile = words.Text("--password-file");
  std::vector<std::string> operands = words.operands;
  // Without --to or --list, the first word is the number, as it always was.
  if (request.destinations.empty()) {
    if (operands.empty()) return {{}, "no NUMBER and no FILE"};
    if (const std::string problem = office::FaxNumberProblem(operands[0]); !problem.empty())
      return {{}, "NUMBER \"" + operands[0] + "\" " + problem};
    request.destinations.push_back({office::DestinationAsked::Kind::kNumber, "", operands[0], {}});
    // The number is taken off so that only files remain: "NUMBER a.pdf" leaves a.pdf, and NUMBER
    // alone fails the check below.
    operands.erase(operands.begin());
  }
  if (operands.empty()) return {{}, "no FILE to send"};
  request.files.assign(operands.begin(), operands.end());
  return parse;
}

int RunSend(const CommandCall& call) {
  SendParse parse = ParseSend(call.words);
  if (!parse.error.empty()) return UsageError(*FindCommand("send"), call.err, parse.error);
  parse.request.driveC = call.driveC;
  parse.request.configFolder = office::UserConfigFolder();
  return Send(parse.request, HandOverFor(call), call.out, call.err).exitCode;
}

}  // namespace rixo
