// `rixo inbox`: the received faxes in the host's inbox folder, newest
// first. It reads the files only, so it needs no running workstation.
#include <fstream>
#include <iomanip>
#include <sstream>

#include "apps/rixo/commands.h"
#include "platform/cas/driver/journal.h"
#include "platform/cas/inbox/inbox_files.h"
#include "platform/cas/settings/settings.h"

namespace rixo {

namespace {

// A sender with both parts comes out as "ident, number". Without an ident, "(unknown)" takes its
// place, so the column is never blank.
std::string From(const cas::InboxEntry& entry) {
  const std::string ident = entry.ident.empty() ? "(unknown)" : entry.ident;
  return entry.number.empty() ? ident : ident + ", " + entry.number;
}

// The journal's last lines tell of faxes the inbox could not take yet;
// their pages wait in the queue.
void Held(const CommandCall& call) {
  // Only this many journal lines are read, so a held fax recorded further back is not named here.
  constexpr std::size_t kJournalLinesRead = 200;
  const std::vector<cas::JournalEntry> held =
      cas::HeldFaxes(cas::ReadJournal(call.driveC / "CAS" / cas::kJournalFileName, kJournalLinesRead));
  for (const cas::JournalEntry& e : held)
    call.out << "Not in the inbox yet: event " << e.handle << " from " << (e.number.empty() ? "(unknown)" : e.number)
             << ", " << e.pagesDone << (e.pagesDone == 1 ? " page" : " pages") << ": "
             << cas::HeldWhy({e}, e.handle) << "; the workstation writes it there when it can\n";
}

}  // namespace

// A CAS.INI that cannot be opened leaves the text empty, and parsing goes on with that instead of
// failing. An inbox directory that is empty after parsing means the host's default inbox folder.
std::filesystem::path InboxFolderOf(const std::filesystem::path& driveC) {
  std::ifstream in(driveC / "CAS" / "CAS.INI", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const cas::DriverSettings settings = cas::ParseSettings(text.str(), "CAS.INI").settings;
  return settings.inboxDirectory.empty() ? cas::DefaultInboxFolder() : std::filesystem::path(settings.inboxDirectory);
}

int RunInbox(const CommandCall& call) {
  if (!call.args.empty()) return UsageError(*FindCommand(call.name), call.err, "no arguments are taken: " + call.args[0]);
  const std::filesystem::path folder = InboxFolderOf(call.driveC);
  const std::vector<cas::InboxEntry> entries = cas::ListInbox(folder);
  // Held faxes are told before the test for an empty folder, because that test returns early and
  // they matter just as much when nothing has arrived.
  Held(call);
  if (entries.empty()) {
    call.out << "No received faxes in " << folder.string() << "\n";
    return kCommandOk;
  }
  call.out << "Received faxes in " << folder.string() << ", newest first:\n";
  // setw holds for the next item only and is repeated for each column, while left and right stay
  // in force until changed. The widths 21, 36 and 5 here must match those of the rows below. They
  // are minimums: a longer sender is not cut but pushes its own row to the right.
  call.out << std::left << std::setw(21) << "Received" << std::setw(36) << "From" << std::right << std::setw(5)
           << "Pages" << "  Files\n";
  for (const cas::InboxEntry& entry : entries) {
    call.out << std::left << std::setw(21) << entry.dateTime << std::setw(36) << From(entry) << std::right
             << std::setw(5) << entry.pages << "  " << entry.tiff.filename().string();
    if (!entry.pdf.empty()) call.out << " " << entry.pdf.filename().string();
    call.out << "\n";
  }
  return kCommandOk;
}

}  // namespace rixo
