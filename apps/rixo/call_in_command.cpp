// `rixo call-in`: a station of the simulated exchange calls the running
// workstation and sends the pages of some files with T.30. The files become
// fax pages here, in the shell; the workstation rings the call in and is
// asked how far it has got until the call is over.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <variant>

#include "apps/convert/convert.h"
#include "apps/rixo/code_text.h"
#include "apps/rixo/commands.h"
#include "apps/rixo/send_folders.h"
#include "apps/rixo/workstation.h"
#include "platform/cas/driver/journal.h"
#include "platform/cas/records/records.h"
#include "platform/dos/temp_folder.h"
#include "queue/cas_error_text.h"

namespace rixo {

namespace {

constexpr int kExitUnreadable = 5;
constexpr int kExitNotReceived = 6;
constexpr int kExitNotInInbox = 7;
constexpr auto kPollEvery = std::chrono::milliseconds(250);
// A call the line never answers (the line is busy with another for long,
// or the station could not get through) is given up after this.
constexpr auto kLongestRinging = std::chrono::minutes(10);

struct CallInWords {
  std::string number, ident = "REMOTE FAX";
  std::vector<std::string> files;
  std::optional<std::uint32_t> ticket;  // --ticket: how far a call rung in has got
  std::string error;
};

// The words, their options checked already by the command's rules.
CallInWords ParseCallIn(const CommandWords& read) {
  CallInWords words;
  words.number = read.Text("--from");
  words.ident = read.Text("--ident", words.ident);
  if (read.Has("--ticket")) words.ticket = static_cast<std::uint32_t>(read.Number("--ticket", 0));
  words.files = read.operands;
  if (!words.ticket && words.files.empty()) words.error = "no FILE to send";
  if (words.ticket && !words.files.empty()) words.error = "--ticket takes no FILE";
  return words;
}

// The pages as the station's documents: pictures as PCX pages, text as text
// files the line sets itself. Empty, with the reason, when a file gives none.
std::vector<std::filesystem::path> WritePages(const std::vector<std::string>& files, const std::filesystem::path& into,
                                              const SendFolders& where, std::ostream& notes, std::string& error) {
  convert::ConvertOptions options;
  options.linesPerPage = where.linesPerPage;
  std::vector<std::filesystem::path> written;
  bool unwritten = false;
  const auto write = [&](convert::FaxPage&& page) {
    const bool picture = std::holds_alternative<convert::PicturePage>(page);
    const std::filesystem::path name = into / ("P" + std::to_string(written.size() + 1) + (picture ? ".PCX" : ".TXT"));
    std::ofstream out(name, std::ios::binary);
    if (picture) {
      const auto& p = std::get<convert::PicturePage>(page);
      const std::vector<std::uint8_t> pcx = cas::EncodePcx(p.bits, p.verticalDpi);
      out.write(reinterpret_cast<const char*>(pcx.data()), static_cast<std::streamsize>(pcx.size()));
    } else {
      out << std::get<convert::TextPage>(page).bytes;
    }
    unwritten = !out.flush();
    if (unwritten) return false;
    written.push_back(name);
    return true;
  };
  for (const std::string& file : files) {
    options.fontFile = where.fontFile;
    options.note = [&](const std::string& said) { notes << "rixo call-in: " << file << ": " << said << "\n"; };
    options.limits = where.limits;
    options.limits.mostPages = where.limits.sendPages - static_cast<int>(written.size());
    const std::string why = convert::ConvertDocument(file, options, write);
    if (why.empty()) continue;
    error = unwritten ? "the pages cannot be written to " + into.string() : file + " " + why;
    return {};
  }
  return written;
}

// What the workstation says of a call: "ringing", "receiving HANDLE PAGES
// IDENT" or "ended HANDLE STATUS PAGES SENT HELD IDENT" (SENT: the pages the
// caller sent, those that did not come whole too; HELD 1 when the fax waits
// for the inbox, and then a second line says why).
struct CallState {
  std::string word;
  int handle = 0, status = 0, pages = 0, sent = 0, held = 0;
  std::string ident, why;
};

CallState ParseState(const std::string& reply) {
  std::istringstream in(reply);
  CallState state;
  in >> state.word;
  if (state.word == "receiving") in >> state.handle >> state.pages;
  if (state.word == "ended") in >> state.handle >> state.status >> state.pages >> state.sent >> state.held;
  std::getline(in >> std::ws, state.ident);
  std::getline(in, state.why);
  return state;
}

std::string Pages(int n) { return std::to_string(n) + (n == 1 ? " page" : " pages"); }

// Asks until the call is over, telling what happens as it happens.
int FollowCall(const CommandCall& call, const std::string& ticket) {
  const std::vector<std::string> ask = RequestWords({{"--ticket", ticket}}, {});
  const auto rang = std::chrono::steady_clock::now();
  CallState last;
  last.word = "ringing";
  call.out << "The station calls the workstation...\n" << std::flush;
  for (;;) {
    std::this_thread::sleep_for(kPollEvery);
    const Exchange exchange = call.TryWorkstation(ask);
    if (exchange.state != ExchangeState::Answered || exchange.reply.exitCode != 0) {
      call.err << "rixo call-in: the workstation went away during the call; whether the fax arrived is not known\n";
      return kCommandNoAnswer;
    }
    const CallState now = ParseState(exchange.reply.out);
    if (now.word == "ringing" && std::chrono::steady_clock::now() - rang > kLongestRinging) {
      call.err << "rixo call-in: the workstation did not answer the call\n";
      return kExitNotReceived;
    }
    if (now.word != "ringing" && last.word == "ringing")
      call.out << "Connected: " << now.ident << " sends, event " << now.handle << "\n";
    for (int page = last.pages + 1; page <= now.pages; ++page) call.out << "Page " << page << " received\n";
    call.out << std::flush;
    if (now.word == "ended") {
      if (now.held && now.status == 0) {
        call.err << "rixo call-in: " << Pages(now.pages) << " received from " << now.ident << " as event "
                 << now.handle << ", but not in the inbox yet" << (now.why.empty() ? "" : ": " + now.why)
                 << "; the workstation keeps the fax and writes it there when it can\n";
        return kExitNotInInbox;
      }
      if (now.status == 0) {
        call.out << "Done: " << Pages(now.pages) << " received from " << now.ident << " as event " << now.handle << "\n";
        return kCommandOk;
      }
      call.err << "rixo call-in: the call ended with " << now.status << " " << CodeText(static_cast<std::int16_t>(now.status))
               << " after " << Pages(now.pages);
      if (now.sent > now.pages) call.err << " of the " << now.sent << " sent";
      call.err << " (event " << now.handle << ")";
      if (now.held) call.err << "; what came is not in the inbox yet: " << now.why;
      call.err << "\n";
      return kExitNotReceived;
    }
    last = now;
  }
}

// Names the states of a call still under way; any other status, success or error, counts as over.
// A further status for a running call has to be added here, or FollowCall would stop early.
bool Finished(cas::Code status) { return status != cas::kReceiving && status != cas::kWaiting && status != cas::kDialled; }

void AnswerState(Workstation& ws, std::uint32_t ticket, ControlAnswer& answer) {
  cas::CasDriver* driver = ws.Driver();
  const std::optional<std::uint16_t> handle = driver ? driver->AnsweredCall(ticket) : std::nullopt;
  const std::optional<cas::Event> event = handle ? driver->Snapshot(*handle) : std::nullopt;
  if (!event) {
    answer.Out() << "ringing\n";
    return answer.Send(kCommandOk);
  }
  const cas::ControlFileHeader& h = event->header;
  if (Finished(event->Status())) {
    answer.Out() << "ended " << *handle << " " << event->Status() << " " << h.pagesDone << " "
                 << std::max<int>(h.totalPages, h.pagesDone) << " " << int{h.inboxPending != 0} << " "
                 << h.remoteIdent.Str() << "\n";
    if (h.inboxPending) answer.Out() << cas::HeldWhy(cas::ReadJournal(driver->JournalPath(), 200), *handle) << "\n";
  } else {
    answer.Out() << "receiving " << *handle << " " << h.pagesDone << " " << h.remoteIdent.Str() << "\n";
  }
  answer.Send(kCommandOk);
}

}  // namespace

int RunCallIn(const CommandCall& call) {
  const CallInWords words = ParseCallIn(call.words);
  if (!words.error.empty() || words.ticket)
    return UsageError(*FindCommand(call.name), call.err, words.ticket ? "--ticket is the workstation's own" : words.error);
  const SendFolders where = FindSendFolders(call.driveC);
  dos::TempFolder folder("rixo-send");
  std::string error = folder.Path().empty() ? "no temporary folder can be made" : "";
  const std::vector<std::filesystem::path> pages =
      error.empty() ? WritePages(words.files, folder.Path(), where, call.err, error) : std::vector<std::filesystem::path>{};
  if (!error.empty()) {
    call.err << "rixo call-in: " << error << "; nobody called\n";
    return kExitUnreadable;
  }
  std::vector<std::string> files;
  for (const std::filesystem::path& page : pages) files.push_back(page.string());
  const Exchange exchange = call.TryWorkstation(RequestWords({{"--from", words.number}, {"--ident", words.ident}}, files));
  if (exchange.state != ExchangeState::Answered || exchange.reply.exitCode != 0) return call.Report(exchange);
  return FollowCall(call, exchange.reply.out.substr(0, exchange.reply.out.find('\n')));
}

void ServeCallIn(Workstation& ws, const CommandWords& read, ControlAnswer& answer) {
  const CallInWords words = ParseCallIn(read);
  if (!words.error.empty()) return answer.Send(UsageError(*FindCommand("call-in"), answer.Err(), words.error));
  if (words.ticket) return AnswerState(ws, *words.ticket, answer);
  cas::CasDriver* driver = ws.Driver();
  if (!driver) {
    answer.Err() << "rixo call-in: the workstation runs without a fax driver; nobody called\n";
    return answer.Send(kExitNotReceived);
  }
  cas::IncomingFax fax;
  fax.remoteIdent = words.ident;
  fax.remoteNumber = words.number;
  for (const std::string& file : words.files) {
    const bool picture = file.ends_with(".PCX");
    if (!std::filesystem::is_regular_file(file)) {
      answer.Err() << "rixo call-in: " << file << " is not a page the station can send; nobody called\n";
      return answer.Send(kExitUnreadable);
    }
    fax.files.push_back({file, static_cast<std::uint8_t>(picture ? 1 : 0)});
  }
  answer.Out() << driver->RingIn(fax) << "\n";
  answer.Send(kCommandOk);
}

}  // namespace rixo
