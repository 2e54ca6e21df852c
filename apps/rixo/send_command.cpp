#include "apps/rixo/send_command.h"

#include <sstream>

#include "apps/convert/convert.h"
#include "apps/rixo/commands.h"
#include "apps/rixo/fax_number.h"
#include "apps/rixo/send_folders.h"

namespace rixo {

namespace {

// The hand-over's words, said by `rixo send`.
std::string AsSend(std::string text) {
  const std::string from = "rixo handover: ", to = "rixo send: ";
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

std::string PageRange(std::size_t first, std::size_t count) {
  return count == 1 ? "page " + std::to_string(first) : "pages " + std::to_string(first) + "-" + std::to_string(first + count - 1);
}

// Every page of every file, or the line that says which file cannot be faxed.
std::vector<convert::FaxPage> ConvertAll(const SendRequest& request, int linesPerPage, std::string& error) {
  convert::ConvertOptions options;
  options.linesPerPage = linesPerPage;
  std::vector<convert::FaxPage> pages;
  for (const std::filesystem::path& file : request.files) {
    convert::Conversion conversion = convert::ConvertDocument(file, options);
    if (conversion.Failed()) {
      error = file.string() + " " + conversion.error;
      return {};
    }
    for (convert::FaxPage& page : conversion.pages) pages.push_back(std::move(page));
  }
  return pages;
}

// A fax that was not taken is removed, unless the monitor may still take it
// (no answer in time).
bool KeepAfter(const HandOverAnswer& answer) { return answer.exitCode == 0 || answer.exitCode == kCommandNoAnswer; }

}  // namespace

SendParse ParseSend(const CommandWords& words) {
  SendParse parse;
  if (words.operands.size() < 2) {
    parse.error = words.operands.empty() ? "no NUMBER and no FILE" : "no FILE to send";
    return parse;
  }
  const std::string& number = words.operands[0];
  if (const std::string problem = FaxNumberProblem(number); !problem.empty()) {
    parse.error = "NUMBER \"" + number + "\" " + problem;
    return parse;
  }
  parse.request.number = DialNumber(number);
  parse.request.name = words.Text("--to");
  parse.request.id = words.Text("--id");
  parse.request.files.assign(words.operands.begin() + 1, words.operands.end());
  return parse;
}

int Send(const SendRequest& request, const HandOverFunction& handOver, std::ostream& out, std::ostream& err) {
  const SendFolders where = FindSendFolders(request.driveC);
  if (!where.error.empty()) {
    err << "rixo send: " << where.error << "; nothing was handed over\n";
    return kCommandNoWorkstation;
  }
  std::string unreadable;
  const std::vector<convert::FaxPage> pages = ConvertAll(request, where.linesPerPage, unreadable);
  if (!unreadable.empty()) {
    err << "rixo send: " << unreadable << "; nothing was handed over\n";
    return kSendUnreadable;
  }
  const std::string destination = request.name.empty() ? request.number : request.number + "@" + request.name;
  const auto faxes = convert::SplitIntoFaxes(pages);
  if (faxes.size() > 1)
    out << pages.size() << " pages go as " << faxes.size() << " faxes to " << request.number << " (a fax holds at most "
        << convert::kPagesPerFax << " pages)\n";
  std::size_t first = 1;
  for (std::size_t i = 0; i < faxes.size(); ++i) {
    const std::string which = faxes.size() > 1 ? "fax " + std::to_string(i + 1) + " of " + std::to_string(faxes.size()) +
                                                     ", " + PageRange(first, faxes[i].size()) + ": "
                                               : "";
    const convert::FaxWrite written = convert::WriteFax(faxes[i], where.folders);
    if (!written.fax) {
      err << "rixo send: " << which << "the pages could not be written in " << where.folders.pages.string() << " ("
          << written.error << "); nothing more was handed over\n";
      return kSendNotWritten;
    }
    const std::string id = request.id.empty() || i == 0 ? request.id : request.id + "/" + std::to_string(i + 1);
    const HandOverAnswer answer = handOver(written.fax->documentName, destination, id);
    out << (answer.out.empty() ? "" : which) << AsSend(answer.out);
    err << (answer.err.empty() ? "" : which) << AsSend(answer.err);
    // Queued before, under its id: the event names the pages of that time.
    const bool queuedBefore = answer.exitCode == 0 && answer.out.find(": " + written.fax->documentName + " to ") == std::string::npos;
    if (!KeepAfter(answer) || queuedBefore) convert::RemoveFax(*written.fax);
    if (answer.exitCode != 0) {
      if (i + 1 < faxes.size()) err << "rixo send: the faxes after fax " << i + 1 << " were not handed over\n";
      return answer.exitCode;
    }
    first += faxes[i].size();
  }
  return 0;
}

int RunSend(const CommandCall& call) {
  SendParse parse = ParseSend(call.words);
  if (!parse.error.empty()) return UsageError(*FindCommand("send"), call.err, parse.error);
  parse.request.driveC = call.driveC;
  // Each fax goes to the workstation of the send's own drive C:, answered
  // within the send's --wait.
  const HandOverFunction handOver = [&call](const std::string& document, const std::string& destination,
                                           const std::string& id) {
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
  return Send(parse.request, handOver, call.out, call.err);
}

}  // namespace rixo
