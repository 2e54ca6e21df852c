/*
 * Submits, finds, kills and lists jobs by sending commands through a Client and parsing its
 * listings. A submit runs in a fixed order: form, document, new job, parameters, JSUBM. The
 * queries set their listing format in the session first, then fetch the queues and cut each line
 * into fields. Throughout, nullopt means that the server gave no usable answer, which callers must
 * keep apart from an empty list or a job that is gone.
 */
#include "platform/cas/lines/hylafax/hylafax_jobs.h"
#include "platform/text/trim.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <regex>
#include <sstream>

namespace cas::hylafax {
namespace {

// The fields our listings ask for, the free texts last: a status may hold
// the separator, and everything past the fields before it is the status.
constexpr const char* kJobFormat = "JOBFMT \"%j|%a|%p|%y|%t|%d|%J|%o|%m|%s\"";
// Must equal the number of fields in kJobFormat, as ParseJobs drops lines that split into fewer
// and reads them by position.
constexpr int kJobFields = 10;
constexpr const char* kReceivedFormat = "RCVFMT \"%f|%p|%z|%o|%m|%s|%e\"";
constexpr int kReceivedFields = 7;

// Cuts at no more than fields - 1 bars and leaves the rest whole: with 3 fields, "a|b|c|d" gives
// "a", "b" and "c|d". A line with too few bars gives fewer parts, by which the parsers know it is
// not an entry.
std::vector<std::string> Split(const std::string& line, int fields) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (static_cast<int>(parts.size()) + 1 < fields) {
    const std::size_t bar = line.find('|', start);
    if (bar == std::string::npos) break;
    parts.push_back(line.substr(start, bar - start));
    start = bar + 1;
  }
  parts.push_back(line.substr(start));
  return parts;
}

// The whole trimmed text must be a number: "12" gives 12, while "", "12a", a negative or an
// overflowing value gives -1. Counts in a JobState or ReceivedFax can therefore be -1, for not
// known.
int Number(const std::string& text) {
  const std::string t = text::Trim(text);
  int value = 0;
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
  return error == std::errc() && end == t.data() + t.size() && value >= 0 ? value : -1;
}

JobState::Phase PhaseOf(char letter) {
  switch (letter) {
    case 'R': return JobState::Phase::kRunning;
    case 'D': return JobState::Phase::kDone;
    case 'F': return JobState::Phase::kFailed;
    case 'T': case 'P': case 'S': case 'B': case 'W': return JobState::Phase::kWaiting;
    // An unlisted letter shares kGone with a job found in neither queue; JobState::letter still
    // tells the two apart, as FindJob leaves it '?' for the latter.
    default: return JobState::Phase::kGone;
  }
}

// A value for a JPARM line: the protocol has no quoting for line breaks,
// and a quote would end the value early.
std::string Quoted(const std::string& value) {
  std::string clean;
  for (char c : value)
    if (c != '"' && c != '\r' && c != '\n') clean += c;
  return "\"" + clean + "\"";
}

// DDHHMM, as LASTTIME takes a span of time.
std::string KillTime(int minutes) {
  // The clamp keeps each part at two digits, so the six and the closing null fit the buffer. 180
  // minutes gives "000300", 1500 gives "010100", and the upper limit gives "992359".
  minutes = std::clamp(minutes, 1, 99 * 24 * 60 + 23 * 60 + 59);
  char text[8];
  std::snprintf(text, sizeof text, "%02d%02d%02d", minutes / (24 * 60), minutes / 60 % 24, minutes % 60);
  return text;
}

// The value goes into the line as it is, so free text has to pass through Quoted first.
bool Set(Client& client, const std::string& name, const std::string& value) {
  return client.Expect("JPARM " + name + " " + value);
}

std::optional<int> NewJobId(Client& client) {
  Reply reply;
  if (!client.Expect("JNEW", &reply)) return std::nullopt;
  static const std::regex id(R"(jobid: (\d+))");
  std::smatch m;
  if (!std::regex_search(reply.text, m, id)) return std::nullopt;
  // An id too large for int comes back as -1 and is refused below like a missing one.
  const int job = Number(m[1].str());
  return job > 0 ? std::optional<int>(job) : std::nullopt;
}

// MMSS, as RETRYTIME takes the time between tries.
std::string RetryTime(int minutes) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d00", std::clamp(minutes, 1, 99));
  return text;
}

}  // namespace

// The send queue is read first: a job that moves to the done queue between the two listings then
// shows up twice rather than not at all. If either listing fails there is no result, so a job is
// not taken for gone because half the answer was missing.
std::optional<std::vector<JobState>> ListJobs(Client& client) {
  if (!client.Expect(kJobFormat)) return std::nullopt;
  std::vector<JobState> jobs;
  for (const char* queue : {"sendq", "doneq"}) {
    const std::optional<std::string> listing = client.List(queue);
    if (!listing) return std::nullopt;
    for (JobState& job : ParseJobs(*listing)) jobs.push_back(std::move(job));
  }
  return jobs;
}

// Tries doneq/qN, then sendq/qN. A refused file leads on to the next queue, a lost connection ends
// the search. A file read without the field gives an empty string, not nullopt.
std::optional<std::string> JobFileField(Client& client, int id, const std::string& field) {
  for (const char* queue : {"doneq", "sendq"}) {
    const std::optional<std::vector<std::uint8_t>> file = client.Retrieve(std::string(queue) + "/q" + std::to_string(id));
    if (!file) {
      if (!client.Connected()) return std::nullopt;
      continue;
    }
    std::istringstream in(std::string(file->begin(), file->end()));
    for (std::string line; std::getline(in, line);)
      if (line.rfind(field + ":", 0) == 0) return text::Trim(line.substr(field.size() + 1));
    return std::string();
  }
  return std::nullopt;
}

std::vector<JobState> ParseJobs(const std::string& listing) {
  std::vector<JobState> jobs;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> f = Split(line, kJobFields);
    if (static_cast<int>(f.size()) != kJobFields) continue;
    JobState job;
    job.id = Number(f[0]);
    const std::string letter = text::Trim(f[1]);
    // Without a positive id and a one-letter state the line is no job; bad counts, in contrast,
    // are kept as -1.
    if (job.id <= 0 || letter.size() != 1) continue;
    job.letter = letter[0];
    job.phase = PhaseOf(job.letter);
    job.pagesDone = Number(f[2]);
    job.pagesTotal = Number(f[3]);
    job.tries = Number(f[4]);
    job.dials = Number(f[5]);
    job.tag = text::Trim(f[6]);
    job.owner = text::Trim(f[7]);
    job.modem = text::Trim(f[8]);
    job.status = text::Trim(f[9]);
    jobs.push_back(std::move(job));
  }
  return jobs;
}

std::vector<ReceivedFax> ParseReceived(const std::string& listing) {
  std::vector<ReceivedFax> faxes;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> f = Split(line, kReceivedFields);
    if (static_cast<int>(f.size()) != kReceivedFields) continue;
    ReceivedFax fax;
    fax.file = text::Trim(f[0]);
    // Only plain names of the receive queue: a name is later handed back to RETR.
    if (fax.file.empty() || fax.file.find_first_of("/ \t") != std::string::npos || fax.file[0] == '.') continue;
    fax.pages = Number(f[1]);
    // Intake passes over a fax marked so, as it is still coming in.
    fax.inProgress = text::Trim(f[2]) == "*";
    fax.owner = text::Trim(f[3]);
    fax.mode = text::Trim(f[4]);
    fax.sender = text::Trim(f[5]);
    fax.error = text::Trim(f[6]);
    faxes.push_back(std::move(fax));
  }
  return faxes;
}

std::optional<int> SubmitJob(Client& client, const JobRequest& request, std::span<const std::uint8_t> tiff,
                             int* madeJob) {
  // Stored as TIFF: the server would take the bytes for PostScript else.
  if (!client.Expect("FORM TIFF")) return std::nullopt;
  const std::optional<std::string> document = client.StoreTemporary(tiff);
  if (!document) return std::nullopt;
  const std::optional<int> job = NewJobId(client);
  if (!job) return std::nullopt;
  // Handed out before the parameters are set, so the caller knows the id even when this returns
  // nullopt, for instance when the connection drops around JSUBM.
  if (madeJob != nullptr) *madeJob = *job;
  // The chain stops at the first parameter refused, which leaves JSUBM unsent. An empty toUser or
  // a retryMinutes of 0 sends no line at all, while an empty modem or sendTime sends "any" or
  // "NOW".
  const bool set = Set(client, "FROMUSER", Quoted(request.fromUser)) &&
                   (request.toUser.empty() || Set(client, "TOUSER", Quoted(request.toUser))) &&
                   (request.retryMinutes <= 0 || Set(client, "RETRYTIME", RetryTime(request.retryMinutes))) &&
                   Set(client, "NOTIFY", "NONE") &&
                   Set(client, "MODEM", Quoted(request.modem.empty() ? "any" : request.modem)) &&
                   Set(client, "MAXTRIES", std::to_string(request.maxTries)) &&
                   Set(client, "MAXDIALS", std::to_string(request.maxDials)) &&
                   Set(client, "DIALSTRING", Quoted(request.number)) && Set(client, "JOBINFO", Quoted(request.tag)) &&
                   Set(client, "SENDTIME", request.sendTime.empty() ? "NOW" : request.sendTime) &&
                   // Said outright: a kill time left to its default is written relative and
                   // taken by the scheduler as long past.
                   Set(client, "LASTTIME", KillTime(request.killMinutes)) &&
                   Set(client, "VRES", "196") &&
                   // The pages go as the workstation drew them, their blank foot too.
                   Set(client, "PAGECHOP", "NONE") &&
                   Set(client, "DOCUMENT", *document);
  if (set && client.Expect("JSUBM")) return job;
  // Never a half job left on the server: a suspended one is deleted.
  if (client.Connected()) client.Command("JDELE " + std::to_string(*job));
  return std::nullopt;
}

// If the job is listed twice, the send queue's entry wins, being first in the list.
std::optional<JobState> FindJob(Client& client, int id) {
  const std::optional<std::vector<JobState>> jobs = ListJobs(client);
  if (!jobs) return std::nullopt;
  for (const JobState& job : *jobs)
    if (job.id == id) return job;
  JobState gone;
  gone.id = id;
  return gone;
}

// An empty prefix matches every job, other owners' too.
std::optional<std::vector<JobState>> JobsTagged(Client& client, const std::string& tagPrefix) {
  std::optional<std::vector<JobState>> jobs = ListJobs(client);
  if (!jobs) return std::nullopt;
  std::vector<JobState> ours;
  for (JobState& job : *jobs)
    if (job.tag.rfind(tagPrefix, 0) == 0) ours.push_back(std::move(job));
  return ours;
}

bool KillJob(Client& client, int id) {
  if (client.Command("JKILL " + std::to_string(id)).Ok()) return true;
  // A refused JKILL may mean that the job ended already, so its state is looked up: done, failed
  // or gone counts as success, waiting or running does not, nor does a server that cannot be
  // asked.
  const std::optional<JobState> job = client.Connected() ? FindJob(client, id) : std::nullopt;
  return job && job->phase != JobState::Phase::kWaiting && job->phase != JobState::Phase::kRunning;
}

// The format is set anew each time, so the listing does not depend on what the session asked for
// before.
std::optional<std::vector<ReceivedFax>> ListReceived(Client& client) {
  if (!client.Expect(kReceivedFormat)) return std::nullopt;
  const std::optional<std::string> listing = client.List("recvq");
  if (!listing) return std::nullopt;
  return ParseReceived(*listing);
}

}  // namespace cas::hylafax
