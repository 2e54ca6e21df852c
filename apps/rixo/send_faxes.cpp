// `rixo send`'s work once its words are read: destinations, cover sheets,
// pages made once, a page list per destination's fax, the hand-overs.
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <span>

#include "apps/convert/convert.h"
#include "apps/convert/fax_documents.h"
#include "apps/office/cover_sheet.h"
#include "apps/office/fax_number.h"
#include "apps/office/office_settings.h"
#include "apps/rixo/commands.h"
#include "apps/rixo/send_command.h"
#include "apps/rixo/send_folders.h"
#include "platform/cas/pages/text_page.h"
#include "platform/text/cp437.h"

namespace rixo {

namespace {

using convert::FaxPage;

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

std::string Described(const office::Destination& to) { return to.name.empty() ? to.number : to.name + ", " + to.number; }

// "NUMBER@NAME" as rixo handover takes it: the dialling characters of the
// number (every number resolved is one), and the name, cut at a character
// where the hand-over's bytes end (the queue keeps 31 characters of it; the
// cover sheet has it whole).
std::string HandOverDestination(const office::Destination& to) {
  const std::string number = office::DialNumber(to.number);
  if (to.name.empty()) return number;
  std::string destination = number + "@" + to.name;
  if (destination.size() <= kMostHandoverText) return destination;
  std::size_t cut = kMostHandoverText;
  while (cut > 0 && (static_cast<unsigned char>(destination[cut]) & 0xC0) == 0x80) --cut;  // inside a UTF-8 character
  destination.resize(cut);
  return destination;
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

std::string ShownAs(const SendRequest& request, std::size_t i) {
  return i < request.shownAs.size() ? request.shownAs[i] : request.files[i].string();
}

std::string Counted(std::size_t pages) { return std::to_string(pages) + (pages == 1 ? " page" : " pages"); }

// Every page of every file written as it comes, in groups of a fax's pages
// (the first one a page short for a cover sheet); the line that says why
// not, with the exit code. What each file made, and what was passed over,
// goes into the outcome, what a file's conversion notes to notes.
bool ConvertAll(const SendRequest& request, const SendFolders& where, bool cover, convert::PageFileWriter& writer,
                std::ostream& notes, std::string& error, int& code, SendOutcome& outcome) {
  convert::ConvertOptions options;
  options.linesPerPage = where.linesPerPage;
  options.limits = where.limits;
  options.fontFile = where.fontFile;
  code = kSendUnreadable;
  if (!request.passwordFile.empty() && !ReadPassword(request.passwordFile, options.password, error)) return false;
  bool unwritten = false;
  const auto take = [&](FaxPage&& page) {
    const std::size_t room = writer.Groups().size() <= 1 && cover ? convert::kPagesPerFax - 1 : convert::kPagesPerFax;
    if (!writer.Groups().empty() && writer.Groups().back().baseNames.size() >= room) writer.EndGroup();
    unwritten = !writer.Add(page);
    return !unwritten;
  };
  for (std::size_t i = 0; i < request.files.size(); ++i) {
    const std::size_t before = writer.Pages();
    options.note = [&](const std::string& said) { notes << "rixo send: " << ShownAs(request, i) << ": " << said << "\n"; };
    options.limits.mostPages = where.limits.sendPages - static_cast<int>(before);
    const std::string why = convert::ConvertDocument(request.files[i], options, take);
    if (unwritten) break;
    if (!why.empty() && request.passOverUnreadable && writer.Pages() == before) {
      outcome.passedOver.push_back(ShownAs(request, i) + " " + why);
      continue;
    }
    if (!why.empty()) {
      error = ShownAs(request, i) + " " + why;
      return false;
    }
    outcome.faxed.push_back(ShownAs(request, i) + " (" + Counted(writer.Pages() - before) + ")");
  }
  if (unwritten || !writer.Finish()) {
    error = "the pages could not be written in " + where.folders.pages.string() + " (" + writer.Error() + ")";
    code = kSendNotWritten;
    return false;
  }
  return true;
}

// A fax that was not taken is given up, unless the monitor may still take
// it (no answer in time).
bool KeepAfter(const HandOverAnswer& answer) { return answer.exitCode == 0 || answer.exitCode == kCommandNoAnswer; }

std::optional<int> QueuedHandle(const HandOverAnswer& answer) {
  constexpr std::string_view kQueued = "Queued as event ";
  const std::size_t at = answer.out.find(kQueued);
  if (answer.exitCode != 0 || at == std::string::npos) return std::nullopt;
  return std::atoi(answer.out.c_str() + at + kQueued.size());
}

office::Resolution ResolveDestinations(const SendRequest& request, std::ostream& err) {
  office::PhoneBook book;
  if (office::NeedsPhoneBook(request.destinations)) {
    book = office::LoadPhoneBook(request.configFolder);
    for (const std::string& fault : book.faults) err << "rixo send: " << fault << " (passed over)\n";
  }
  return office::Resolve(request.destinations, book);
}

// What the cover sheets of a send share, and how they are set.
struct Covers {
  office::CoverTemplate layout;
  office::CoverFields fields;
  std::unique_ptr<cas::TextFont> font;
};

std::optional<Covers> PrepareCovers(const SendRequest& request, const SendFolders& where, std::ostream& err,
                                    std::string& error) {
  const office::OfficeSettingsLoad settings = office::LoadOfficeSettings(request.configFolder);
  if (!settings.message.empty()) err << "rixo send: " << settings.message << "\n";
  Covers covers;
  covers.layout = office::LoadCoverTemplate(settings.settings.coverTemplate, request.configFolder);
  if (!covers.layout.error.empty()) {
    error = covers.layout.error;
    return std::nullopt;
  }
  office::CoverFields& f = covers.fields;
  f.fromName = where.senderName.empty() ? settings.settings.senderName : where.senderName;
  f.fromFaxId = where.faxId.empty() ? settings.settings.faxId : where.faxId;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[16], time[8];
  std::strftime(date, sizeof date, "%d.%m.%Y", &local);
  std::strftime(time, sizeof time, "%H:%M", &local);
  f.date = date;
  f.time = time;
  f.subject = request.subject;
  f.note = request.note;
  // A template that cannot be filled is told before anything is rendered.
  if (const office::CoverText trial = office::FillCover(covers.layout.text, covers.layout.source, f);
      !trial.error.empty()) {
    error = trial.error;
    return std::nullopt;
  }
  covers.font = cas::PageFont(where.fontFile, office::kCoverLines);
  return covers;
}

// One destination's faxes as written, in order.
struct DestinationFaxes {
  office::Destination to;
  std::optional<convert::PicturePage> cover;
  std::vector<convert::WrittenFax> faxes;
};

// Every destination's page lists over the pages written; empty, or why not,
// with the page lists written so far removed.
std::string WriteLists(const std::vector<convert::SharedPages>& groups, std::vector<DestinationFaxes>& sends,
                       const convert::FaxFolders& folders) {
  for (DestinationFaxes& send : sends)
    for (std::size_t i = 0; i < groups.size(); ++i) {
      std::vector<FaxPage> own;
      if (i == 0 && send.cover) own.emplace_back(*send.cover);
      // A fax of one destination without a cover sheet is named as its pages are.
      convert::FaxWrite write = sends.size() == 1 && own.empty() ? convert::WriteFaxOf(groups[i], folders)
                                                                 : convert::WriteFax(own, groups[i], folders);
      if (write.fax) {
        send.faxes.push_back(std::move(*write.fax));
        continue;
      }
      for (const DestinationFaxes& written : sends)
        for (const convert::WrittenFax& fax : written.faxes) convert::RemoveFax(fax);
      return write.error;
    }
  return "";
}

// Hands one destination's faxes over in turn; returns the exit code of
// the first that was not queued, else 0.
int HandOver(const DestinationFaxes& send, const std::vector<convert::SharedPages>& groups, bool several,
             const convert::FaxFolders& folders, const HandOverFunction& handOver, const std::string& id,
             std::ostream& out, std::ostream& err, SendOutcome& outcome) {
  std::size_t first = 1;
  for (std::size_t i = 0; i < send.faxes.size(); ++i) {
    const std::size_t pages = groups[i].baseNames.size() + (i == 0 && send.cover ? 1 : 0);
    std::string which = several ? Described(send.to) + (send.faxes.size() > 1 ? ", " : ": ") : "";
    if (send.faxes.size() > 1)
      which += "fax " + std::to_string(i + 1) + " of " + std::to_string(send.faxes.size()) + ", " +
               PageRange(first, pages) + ": ";
    const std::string& document = send.faxes[i].documentName;
    // Each fax of the send its own id, in the order they go.
    const std::size_t serial = outcome.faxes.size() + 1;
    const std::string faxId = id.empty() || serial == 1 ? id : id + "/" + std::to_string(serial);
    const HandOverAnswer answer = handOver(document, HandOverDestination(send.to), faxId);
    out << (answer.out.empty() ? "" : which) << AsSend(answer.out);
    err << (answer.err.empty() ? "" : which) << AsSend(answer.err);
    // Queued before under its id: that event names the pages written then.
    const bool queuedBefore = answer.exitCode == 0 && answer.out.find(": " + document + " to ") == std::string::npos;
    if (!KeepAfter(answer) || queuedBefore) convert::ReleaseFax(document, folders);
    outcome.faxes.push_back({send.to, document, answer, QueuedHandle(answer)});
    if (answer.exitCode != 0) {
      for (std::size_t j = i + 1; j < send.faxes.size(); ++j) convert::ReleaseFax(send.faxes[j].documentName, folders);
      if (i + 1 < send.faxes.size())
        err << "rixo send: " << (several ? Described(send.to) + ": " : "") << "the faxes after fax " << i + 1
            << " were not handed over\n";
      return answer.exitCode;
    }
    first += pages;
  }
  return 0;
}

}  // namespace

SendOutcome Send(const SendRequest& request, const HandOverFunction& handOver, std::ostream& out, std::ostream& err) {
  const office::Resolution resolved = ResolveDestinations(request, err);
  if (!resolved.errors.empty() || resolved.destinations.empty()) {
    for (const std::string& error : resolved.errors) err << "rixo send: " << error << "\n";
    err << "rixo send: nothing was handed over\n";
    return {kSendUnreadable, {}, {}, {}};
  }
  const SendFolders where = FindSendFolders(request.driveC);
  if (!where.error.empty()) {
    err << "rixo send: " << where.error << "; nothing was handed over\n";
    return {kCommandNoWorkstation, {}, {}, {}};
  }
  std::string problem;
  std::optional<Covers> covers;
  if (request.cover && !(covers = PrepareCovers(request, where, err, problem))) {
    err << "rixo send: " << problem << "; nothing was handed over\n";
    return {kSendUnreadable, {}, {}, {}};
  }
  convert::PageFileWriter writer(where.folders);
  SendOutcome outcome;
  int code = 0;
  if (!ConvertAll(request, where, covers.has_value(), writer, err, problem, code, outcome)) {
    err << "rixo send: " << problem << "; nothing was handed over\n";
    outcome.exitCode = code;
    return outcome;
  }
  const std::size_t pages = writer.Pages();
  if (pages == 0 && (!covers || request.passOverUnreadable)) {
    err << "rixo send: the files make no page; nothing was handed over\n";
    outcome.exitCode = kSendUnreadable;
    return outcome;
  }
  if (covers) outcome.faxed.insert(outcome.faxed.begin(), "a cover sheet (1 page)");
  std::vector<convert::SharedPages> groups = writer.Groups();
  if (groups.empty()) groups.emplace_back();  // a cover sheet alone
  std::vector<DestinationFaxes> sends;
  for (const office::Destination& to : resolved.destinations) {
    DestinationFaxes& send = sends.emplace_back(DestinationFaxes{to, std::nullopt, {}});
    if (!covers) continue;
    office::CoverFields fields = covers->fields;
    fields.toName = to.name;
    fields.toNumber = to.number;
    fields.pages = static_cast<int>(pages) + 1;
    const office::CoverText text = office::FillCover(covers->layout.text, covers->layout.source, fields);
    if (!text.error.empty()) {
      err << "rixo send: " << Described(to) << ": " << text.error << "; nothing was handed over\n";
      outcome.exitCode = kSendUnreadable;
      return outcome;
    }
    send.cover = office::RenderCover(text.lines, covers->font.get());
  }
  const bool several = sends.size() > 1;
  const std::size_t faxPages = pages + (covers ? 1 : 0);
  if (several)
    out << faxPages << (faxPages == 1 ? " page goes" : " pages go") << " to " << sends.size() << " destinations"
        << (covers ? ", each with its own cover sheet" : "") << "\n";
  if (groups.size() > 1)
    out << faxPages << " pages go as " << groups.size() << " faxes to "
        << (several ? "each destination" : resolved.destinations[0].number) << " (a fax holds at most "
        << convert::kPagesPerFax << " pages)\n";
  if (const std::string error = WriteLists(groups, sends, where.folders); !error.empty()) {
    err << "rixo send: the pages could not be written in " << where.folders.pages.string() << " (" << error
        << "); nothing was handed over\n";
    outcome.exitCode = kSendNotWritten;
    return outcome;
  }
  // From here the page lists keep the pages: ReleaseFax gives up those no list names.
  writer.Keep();
  std::vector<std::string> notQueued;
  int firstFailure = 0;
  for (const DestinationFaxes& send : sends) {
    const int handed = HandOver(send, groups, several, where.folders, handOver, request.id, out, err, outcome);
    if (handed == 0) continue;
    notQueued.push_back(Described(send.to));
    if (!firstFailure) firstFailure = handed;
  }
  if (several && notQueued.empty()) out << sends.size() << " of " << sends.size() << " destinations queued\n";
  if (several && !notQueued.empty()) {
    err << "rixo send: " << sends.size() - notQueued.size() << " of " << sends.size() << " destinations queued; not queued: ";
    for (std::size_t i = 0; i < notQueued.size(); ++i) err << (i ? "; " : "") << notQueued[i];
    err << "\n";
  }
  outcome.exitCode = notQueued.empty() ? kCommandOk : notQueued.size() == sends.size() ? firstFailure : kSendSomeNotQueued;
  return outcome;
}

}  // namespace rixo
