/*
 * Keeps one fax server session and a snapshot of its jobs for the calls of a line. BeginTurn has
 * to come first in each turn: it logs in if needed and replaces the snapshot, which the lookups
 * then search without asking the server. When the server cannot be used, the snapshot stays empty
 * and the reason is kept as a code and a text.
 */
#include "platform/cas/lines/hylafax/hylafax_board.h"

#include "platform/cas/lines/hylafax/hylafax_login.h"

namespace cas::hylafax {

ServerBoard::ServerBoard(const DriverSettings& settings, std::string prefix, const std::atomic<bool>& stop)
    : settings_(settings), prefix_(std::move(prefix)),
      client_(std::chrono::seconds(settings.hylafax.connectSeconds), &stop) {}

std::string ServerBoard::Server() const {
  return settings_.line.device + ":" + std::to_string(settings_.line.port);
}

// Taking why by value matters: callers pass the client's own reason, which Quit may overwrite.
bool ServerBoard::Fail(Code code, std::string why) {
  client_.Quit();
  troubleCode_ = code;
  trouble_ = std::move(why);
  return false;
}

bool ServerBoard::LogIn() {
  Login login;
  ReadLogin(settings_.hylafax, login);
  if (!login.why.empty()) return Fail(kAccessDenied, login.why);
  user_ = login.user;
  if (!client_.Connect(settings_.line.device, settings_.line.port)) return Fail(kBoardTimeout, client_.Why());
  if (!client_.Login(login.user, login.password)) {
    // A server that stopped answering is not one that refused.
    return Fail(client_.Connected() ? kAccessDenied : kBoardTimeout, client_.Why());
  }
  return true;
}

bool ServerBoard::BeginTurn() {
  // Cleared before anything can fail, so a failed turn never shows the last turn's jobs. Pointers
  // from Find and Tagged end here too.
  listed_ = false;
  jobs_.clear();
  if (!client_.Connected() && !LogIn()) return false;
  std::optional<std::vector<JobState>> jobs = ListJobs(client_);
  // A session that went stale is logged in again once, at once.
  if (!jobs && !client_.Connected() && LogIn()) jobs = ListJobs(client_);
  if (!jobs) return Fail(kBoardTimeout, "the fax server " + Server() + " did not list its jobs: " + client_.Why());
  jobs_ = std::move(*jobs);
  listed_ = true;
  troubleCode_ = kOk;
  trouble_.clear();
  return true;
}

const JobState* ServerBoard::Find(int id) const {
  for (const JobState& job : jobs_)
    if (job.id == id) return &job;
  return nullptr;
}

const JobState* ServerBoard::Tagged(const std::string& tag) const {
  const JobState* newest = nullptr;
  // A tag can occur on several jobs; the highest id counts as the newest.
  for (const JobState& job : jobs_)
    if (job.tag == tag && job.owner == user_ && (!newest || job.id > newest->id)) newest = &job;
  return newest;
}

std::vector<JobState> ServerBoard::Ours() const {
  std::vector<JobState> ours;
  // The dash keeps prefix WS1 from claiming the jobs of WS10.
  for (const JobState& job : jobs_)
    if (job.owner == user_ && job.tag.rfind(prefix_ + "-", 0) == 0) ours.push_back(job);
  return ours;
}

}  // namespace cas::hylafax
