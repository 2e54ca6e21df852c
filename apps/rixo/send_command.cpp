#include "apps/rixo/send_command.h"

#include <fstream>
#include <iostream>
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

// The password's first line, without its line end.
bool ReadPassword(const std::filesystem::path& file, std::string& password, std::string& error) {
  std::ifstream in;
  if (file != "-") in.open(file);
  std::istream& from = file == "-" ? std::cin : in;
  if (file != "-" && !in) {
    error = "the password file " + file.string() + " cannot be read";
    return false;
  }
  std::getline(from, password);
  if (!password.empty() && password.back() == '\r') password.pop_back();
  return true;
}

// Every page of every file written as faxes, or the line that says why not
// (exit code in code).
std::vector<convert::WrittenFax> ConvertAll(const SendRequest& request, const SendFolders& where, std::string& error,
                                            int& code) {
  convert::ConvertOptions options;
  options.linesPerPage = where.linesPerPage;
  options.limits = where.limits;
  if (!request.passwordFile.empty() && !ReadPassword(request.passwordFile, options.password, error)) {
    code = kSendUnreadable;
    return {};
  }
  convert::FaxWriter writer(where.folders);
  int pages = 0;
  bool unwritten = false;
  for (const std::filesystem::path& file : request.files) {
    options.limits.mostPages = where.limits.sendPages - pages;
    const std::string why = convert::ConvertDocument(file, options, [&](convert::FaxPage&& page) {
      unwritten = !writer.Add(page);
      pages += unwritten ? 0 : 1;
      return !unwritten;
    });
    if (unwritten) break;
    if (!why.empty()) {
      error = file.string() + " " + why;
      code = kSendUnreadable;
      return {};
    }
  }
  if (unwritten || !writer.Finish()) {
    error = "the pages could not be written in " + where.folders.pages.string() + " (" + writer.Error() + ")";
    code = kSendNotWritten;
    return {};
  }
  return writer.Keep();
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
  parse.request.passwordFile = words.Text("--password-file");
  parse.request.files.assign(words.operands.begin() + 1, words.operands.end());
  return parse;
}

int Send(const SendRequest& request, const HandOverFunction& handOver, std::ostream& out, std::ostream& err) {
  const SendFolders where = FindSendFolders(request.driveC);
  if (!where.error.empty()) {
    err << "rixo send: " << where.error << "; nothing was handed over\n";
    return kCommandNoWorkstation;
  }
  std::string why;
  int code = 0;
  const std::vector<convert::WrittenFax> faxes = ConvertAll(request, where, why, code);
  if (!why.empty()) {
    err << "rixo send: " << why << "; nothing was handed over\n";
    return code;
  }
  std::size_t pages = 0;
  for (const convert::WrittenFax& fax : faxes) pages += fax.pages;
  const std::string destination = request.name.empty() ? request.number : request.number + "@" + request.name;
  if (faxes.size() > 1)
    out << pages << " pages go as " << faxes.size() << " faxes to " << request.number << " (a fax holds at most "
        << convert::kPagesPerFax << " pages)\n";
  std::size_t first = 1;
  for (std::size_t i = 0; i < faxes.size(); ++i) {
    const std::string which = faxes.size() > 1 ? "fax " + std::to_string(i + 1) + " of " + std::to_string(faxes.size()) +
                                                     ", " + PageRange(first, faxes[i].pages) + ": "
                                               : "";
    const HandOverAnswer answer = handOver(faxes[i].documentName, destination);
    out << (answer.out.empty() ? "" : which) << AsSend(answer.out);
    err << (answer.err.empty() ? "" : which) << AsSend(answer.err);
    if (answer.exitCode != 0) {
      if (!KeepAfter(answer)) convert::RemoveFax(faxes[i]);
      for (std::size_t after = i + 1; after < faxes.size(); ++after) convert::RemoveFax(faxes[after]);
      if (i + 1 < faxes.size()) err << "rixo send: the faxes after fax " << i + 1 << " were not handed over\n";
      return answer.exitCode;
    }
    first += faxes[i].pages;
  }
  return 0;
}

int RunSend(const CommandCall& call) {
  SendParse parse = ParseSend(call.words);
  if (!parse.error.empty()) return UsageError(*FindCommand("send"), call.err, parse.error);
  parse.request.driveC = call.driveC;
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
  return Send(parse.request, handOver, call.out, call.err);
}

}  // namespace rixo
