#pragma once
// The fax server as the line's calls share it: one session, logged in when
// a turn needs it and again after it was lost, and the server's send and
// done queues as this turn listed them, so that every job of the
// workstation is followed with one listing a turn.
#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "platform/cas/lines/hylafax/hylafax_client.h"
#include "platform/cas/lines/hylafax/hylafax_jobs.h"
#include "platform/cas/records/codes.h"
#include "platform/cas/settings/settings.h"

namespace cas::hylafax {

class ServerBoard {
 public:
  // prefix: the workstation's tag prefix; stop: when set, every wait of
  // the session ends at once.
  ServerBoard(const DriverSettings& settings, std::string prefix, const std::atomic<bool>& stop);

  // A new turn: logged in (now, or still), and the queues listed. False
  // when the server cannot be used now: Trouble() says why.
  bool BeginTurn();
  // Logged in and listed this turn.
  bool Usable() const { return listed_ && client_.Connected(); }
  Client& Session() { return client_; }

  // From this turn's listing.
  const JobState* Find(int id) const;
  // The newest job with the tag.
  const JobState* Tagged(const std::string& tag) const;
  // The workstation's own jobs: its user's, with its tag prefix.
  std::vector<JobState> Ours() const;

  Code TroubleCode() const { return troubleCode_; }
  const std::string& Trouble() const { return trouble_; }
  const std::string& User() const { return user_; }
  const std::string& Prefix() const { return prefix_; }
  const DriverSettings& Settings() const { return settings_; }
  // host:port, for the user's texts.
  std::string Server() const;

 private:
  bool LogIn();
  bool Fail(Code code, std::string why);

  DriverSettings settings_;
  std::string prefix_;
  Client client_;
  std::string user_;
  std::vector<JobState> jobs_;
  bool listed_ = false;
  Code troubleCode_ = kOk;
  std::string trouble_;
};

}  // namespace cas::hylafax
