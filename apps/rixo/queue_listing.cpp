/*
 * Builds the queue listing in one string, section by section, from the events and the journal, and
 * changes neither. QueueListing sets the order and each section function appends to the same
 * string. Rows are laid out in fixed columns counted in bytes, so names are held in code page 437,
 * one byte a cell, until they are padded, and only then turned into UTF-8. Waiting tasks that
 * share page files are grouped with the help of FindShared.
 */
#include "apps/rixo/queue_listing.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "platform/pc/clock.h"
#include "platform/text/cp437.h"

namespace rixo {

namespace {

std::string DateTimeText(std::int64_t seconds) {
  const pc::DateTime t = pc::Clock::FromEpoch(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
  return text;
}

std::string Cut(std::string text, std::size_t width) {
  if (text.size() > width) text.resize(width);
  return text;
}

// The result is exactly width bytes: longer text is cut, shorter text padded. UTF-8 given here
// could be cut inside a character and would pad wrongly, so the conversion comes afterwards.
std::string Column(const std::string& text, std::size_t width) {
  std::string out = Cut(text, width);
  out.resize(width, ' ');
  return out;
}

// A text of the PC's records (code page 437, one cell a byte), in width
// cells, as the shell shows it.
std::string DosColumn(const std::string& text, std::size_t width) { return text::Cp437ToUtf8(Column(text, width)); }

// A name of the journal (UTF-8, that came from the records) in width cells;
// an older journal's code page 437 bytes come out the same.
std::string JournalColumn(const std::string& text, std::size_t width) {
  return DosColumn(text::Utf8ToCp437(text), width);
}

// Text wider than the column is kept whole, so a long handle shifts its row rather than lose
// digits.
std::string Right(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// No due time reads "never"; one that has come or passed reads "now", so a date in this column
// lies in the future.
std::string Due(const cas::Event& e, std::int64_t now) {
  const std::optional<std::int64_t> due = e.DueAt();
  if (!due) return "never";
  return *due <= now ? "now" : DateTimeText(*due);
}

// Pages the remote station confirmed of those the document has, once a try
// has counted them; before that, the documents.
std::string Pages(const cas::Event& e) {
  if (e.header.totalPages > 0)
    return std::to_string(e.header.pagesDone) + "/" + std::to_string(e.header.totalPages);
  return std::to_string(e.files.size()) + (e.files.size() == 1 ? " file" : " files");
}

std::string State(const cas::Event& e) {
  switch (e.Status()) {
    case cas::kDialled: return "dialling";
    case cas::kSending: return "sending";
    case cas::kReceiving: return "receiving";
    default: return "status " + std::to_string(e.Status());
  }
}

// For example "sending, pages done 2/5, 48000 bytes, connected 01:07", with the bytes summed over
// the event's files; the remote's name is added only when it is not empty.
std::string Progress(const cas::Event& e) {
  const auto& h = e.header;
  std::int32_t bytes = 0;
  for (const cas::FileTransferRecord& f : e.files) bytes += f.bytesTransmitted;
  char connected[16];
  std::snprintf(connected, sizeof connected, "%02u:%02u", static_cast<unsigned>(h.connectMinutes),
                static_cast<unsigned>(h.connectSeconds));
  std::string text = State(e) + ", pages done " + std::to_string(h.pagesDone) + "/" + std::to_string(h.totalPages) +
                     ", " + std::to_string(bytes) + " bytes, connected " + connected;
  const std::string remote = h.remoteIdent.Str();
  if (!remote.empty()) text += ", remote " + text::Cp437ToUtf8(remote);
  return text;
}

// The start of a row, shared by waiting and running events: 6 + 2 + 20 + 1 + 18 + 1 = 48 cells.
// The heading in Waiting uses the same widths, so change both together.
std::string EventLine(const cas::Event& e) {
  return Right(std::to_string(e.handle), 6) + "  " + DosColumn(e.header.destinationName.Str(), 20) + " " +
         DosColumn(e.header.dialString.Str(), 18) + " ";
}

// The stem of a page file's DOS path: "C:\\RIXO\\FAX\\SK3X9QA0.PCX" -> "SK3X9QA".
std::string PageStem(const std::string& path) {
  // With no separator find_last_of gives npos, and npos + 1 is 0: the whole text is the name.
  std::string name = path.substr(path.find_last_of("\\:") + 1);
  name = name.substr(0, name.find('.'));
  // The last character before the dot goes, so SK3X9QA0 and SK3X9QA1 share one stem; the check
  // keeps pop_back off an empty string.
  if (!name.empty()) name.pop_back();
  return name;
}

// Faxes of one send to several destinations name the same page files: each
// send task's first page file that another task names too, and how many
// tasks name it.
struct SharedDocuments {
  std::map<std::uint16_t, std::string> documentOf;  // handle -> its shared first page file
  std::map<std::string, int> tasks;                 // that file -> the tasks naming it
  std::map<std::string, int> pages;                 // that file -> the pages they share
};

// Counts first, then groups. Say task 5 names X0, A0, A1 and task 6 names Y0, A0, A1: A0 and A1
// are counted twice, X0 and Y0 once. Both tasks get A0 as their document, with tasks[A0] = 2 and
// pages[A0] = 2. The counting must be finished before the second loop, or task 5 would not yet see
// that its files are shared.
SharedDocuments FindShared(const std::vector<cas::Event>& events) {
  std::map<std::string, int> named;
  for (const cas::Event& e : events)
    if (e.queue == cas::QueueId::kTask && e.header.kind == cas::kKindSend)
      for (const cas::FileTransferRecord& f : e.files) ++named[f.path.Str()];
  SharedDocuments shared;
  for (const cas::Event& e : events) {
    if (e.queue != cas::QueueId::kTask || e.header.kind != cas::kKindSend) continue;
    std::string first;
    int pages = 0;
    for (const cas::FileTransferRecord& f : e.files) {
      if (named[f.path.Str()] < 2) continue;
      ++pages;
      // The first shared file is the group's key, so tasks come together only if that file is the
      // same for them.
      if (first.empty()) first = f.path.Str();
    }
    if (first.empty()) continue;
    shared.documentOf[e.handle] = first;
    ++shared.tasks[first];
    shared.pages[first] = pages;
  }
  return shared;
}

std::string WaitingLine(const cas::Event& e, std::int64_t now) {
  const bool scan = e.header.kind == cas::kKindScan;
  return EventLine(e) + Column(scan ? "scan" : Pages(e), 8) + " " + Column(Due(e, now), 16) + " " +
         std::to_string(e.tries) + "\n";
}

// The waiting tasks by due time; the faxes of a shared document together,
// under one line that names it.
void Waiting(const std::vector<cas::Event>& events, std::int64_t now, std::string& out) {
  std::vector<const cas::Event*> waiting;
  for (const cas::Event& e : events)
    if (e.queue == cas::QueueId::kTask && e.Status() == cas::kWaiting) waiting.push_back(&e);
  // Tasks without a due time go last, as INT64_MAX; equal times keep the order of events.
  std::stable_sort(waiting.begin(), waiting.end(), [](const cas::Event* a, const cas::Event* b) {
    return a->DueAt().value_or(INT64_MAX) < b->DueAt().value_or(INT64_MAX);
  });
  out += "Waiting: " + (waiting.empty() ? std::string("none") : std::to_string(waiting.size())) + "\n";
  if (waiting.empty()) return;
  out += " EVENT  " + Column("DESTINATION", 20) + " " + Column("NUMBER", 18) + " " + Column("PAGES", 8) + " " +
         Column("DUE", 16) + " TRIES\n";
  // Taken over all events, not just the waiting ones, so a send task of the document that is no
  // longer waiting still counts as a destination in its heading.
  const SharedDocuments shared = FindShared(events);
  std::set<std::string> shown;
  for (const cas::Event* e : waiting) {
    const auto document = shared.documentOf.find(e->handle);
    if (document == shared.documentOf.end()) {
      out += WaitingLine(*e, now);
      continue;
    }
    // The first task of a document prints the whole group and later ones are skipped here, so the
    // group stands where its earliest task falls due.
    if (!shown.insert(document->second).second) continue;
    const int pages = shared.pages.at(document->second);
    out += "        document " + PageStem(document->second) + " (" + std::to_string(pages) +
           (pages == 1 ? " page" : " pages") + ") to " + std::to_string(shared.tasks.at(document->second)) +
           " destinations:\n";
    for (const cas::Event* member : waiting)
      if (const auto it = shared.documentOf.find(member->handle); it != shared.documentOf.end() && it->second == document->second)
        out += WaitingLine(*member, now);
  }
}

void OnTheLine(const std::vector<cas::Event>& events, bool live, std::string& out) {
  std::string lines;
  for (const cas::Event& e : events)
    if (cas::IsRunning(e.Status())) lines += EventLine(e) + Progress(e) + "\n";
  if (live) {
    out += "On the line:" + std::string(lines.empty() ? " nothing\n" : "\n" + lines);
    return;
  }
  out += "On the line: nothing, no workstation runs\n";
  if (!lines.empty()) out += "Cut off when the workstation stopped, taken up again at its next start:\n" + lines;
}

// Received faxes whose pages wait in the queue for the inbox to take them.
void HeldForTheInbox(const std::vector<cas::Event>& events, const std::vector<cas::JournalEntry>& journal,
                     std::string& out) {
  // The rows are gathered apart because the heading in front of them needs the total; with none
  // held the section is left out.
  std::string lines;
  int count = 0;
  for (const cas::Event& e : events) {
    if (e.queue != cas::QueueId::kReceive || !e.header.inboxPending) continue;
    ++count;
    lines += Right(std::to_string(e.handle), 6) + "  " + DosColumn(e.header.remoteIdent.Str(), 20) + " " +
             Column(std::to_string(e.files.size()) + " pages", 9) + " " + cas::HeldWhy(journal, e.handle) + "\n";
  }
  if (count) out += "Not in the inbox yet: " + std::to_string(count) + ", written there when it can be\n" + lines;
}

void Finished(const std::vector<cas::JournalEntry>& journal, std::string& out) {
  std::vector<const cas::JournalEntry*> ended;
  for (const cas::JournalEntry& j : journal)
    if (j.outcome == cas::JournalOutcome::kEnded) ended.push_back(&j);
  // Drops from the front, where the oldest are: 14 ended events lose the first 4. The size check
  // keeps end() - kFinishedShown inside the vector.
  if (ended.size() > kFinishedShown) ended.erase(ended.begin(), ended.end() - kFinishedShown);
  out += "Finished: " + std::string(ended.empty() ? "none" : "the last " + std::to_string(ended.size()) +
                                                                 ", newest last") + "\n";
  for (const cas::JournalEntry* j : ended) {
    out += Right(std::to_string(j->handle), 6) + "  " + JournalColumn(j->destination, 20) + " " + JournalColumn(j->number, 18) +
           " " + Column(std::to_string(j->pagesDone) + "/" + std::to_string(j->totalPages), 8) + " " +
           DateTimeText(j->when) + "  " + j->kind + " " + std::to_string(j->code) + " " + j->text + "\n";
  }
}

}  // namespace

std::string QueueListing(const std::vector<cas::Event>& events, const std::vector<cas::JournalEntry>& journal,
                         std::int64_t now, bool live) {
  std::string out;
  Waiting(events, now, out);
  OnTheLine(events, live, out);
  HeldForTheInbox(events, journal, out);
  Finished(journal, out);
  return out;
}

}  // namespace rixo
