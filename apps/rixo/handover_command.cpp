// `rixo handover DOCUMENT DESTINATION`: the running workstation's monitor
// takes the document or refuses it, and the answer says which and why
// (handover_serve.cpp).
#include "apps/rixo/commands.h"
#include "monitor/submit_document.h"

namespace rixo {

std::string HandoverProblem(const std::vector<std::string>& args) {
  if (args.size() != 2) return "usage";
  if (args[0].size() > kMostHandoverText || args[1].size() > kMostHandoverText)
    return "DOCUMENT and DESTINATION may hold at most " + std::to_string(kMostHandoverText) + " bytes each";
  // The monitor passes over such a name without a word; say it here.
  if (args[0].empty() || !monitor::IsPlainFileName(args[0]))
    return "DOCUMENT is the name of a file in the workstation's FAX folder, without a drive or folder: \"" +
           args[0] + "\"";
  return "";
}

int RunHandover(const CommandCall& call) {
  if (const std::string problem = HandoverProblem(call.args); !problem.empty()) {
    if (problem == "usage") return UsageError(*FindCommand("handover"), call.err);
    call.err << "rixo handover: " << problem << "\n";
    return kCommandUsage;
  }
  std::vector<std::pair<std::string, std::string>> options;
  if (call.words.Has("--id")) options.emplace_back("--id", call.words.Text("--id"));
  return call.AskWorkstation(RequestWords(options, call.args));
}

}  // namespace rixo
