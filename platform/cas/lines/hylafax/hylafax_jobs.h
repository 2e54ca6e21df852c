#pragma once
// Fax jobs on a HylaFAX server, in the terms of its client protocol: a job
// made, given its parameters and document and submitted; its state read
// back from the server's queues; killed; and the received faxes listed.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/cas/lines/hylafax/hylafax_client.h"

namespace cas::hylafax {

// What a send asks of the server.
struct JobRequest {
  std::string number;     // the dial string, as the server's dialing rules take it
  std::string tag;        // ours, to find the job again (JOBINFO)
  std::string modem;      // a modem or modem class, "any" for any
  std::string sendTime;   // "NOW", or YYYYMMDDHHMM in UTC
  std::string fromUser;   // the sender, as the server's records show it
  std::string toUser;     // the destination's name, for the server's records
  int maxTries = 3;
  int maxDials = 3;
  int retryMinutes = 0;   // between the server's tries; 0: as the server schedules them
  int killMinutes = 180;  // the server gives the job up this long after its send time
};

// A job as the server's queue shows it.
struct JobState {
  enum class Phase { kWaiting, kRunning, kDone, kFailed, kGone };
  int id = 0;
  Phase phase = Phase::kGone;
  char letter = '?';       // the server's one-letter state
  int pagesDone = 0;
  int pagesTotal = 0;
  int tries = 0;
  int dials = 0;
  std::string status;      // the server's text for the last failure, or what it does now
  std::string tag;
  std::string owner;
  std::string modem;
};

// A fax the server received.
struct ReceivedFax {
  std::string file;        // in recvq
  int pages = 0;
  std::string sender;      // the caller's identification (TSI)
  std::string error;       // the server's text when the receive went wrong
  bool inProgress = false;
  std::string owner;
  std::string mode;        // as hfaxd shows a file's owner and others bits: "-rw-r--"
};

// The job made and submitted with the document stored before it; its id,
// or nullopt with client.Why(). A job that could not be submitted is
// removed from the server before this returns (or dropped with the session).
std::optional<int> SubmitJob(Client& client, const JobRequest& request, std::span<const std::uint8_t> tiff,
                             int* madeJob = nullptr);
// Every job of the server's send and done queues; nullopt when the server
// could not be asked.
std::optional<std::vector<JobState>> ListJobs(Client& client);
// A field of the job's queue file (sendq/qN or doneq/qN, "csi:..."), as far
// as the server lets it be read; nullopt when it cannot be.
std::optional<std::string> JobFileField(Client& client, int id, const std::string& field);
// The job as the server's send and done queues show it; kGone when neither
// holds it; nullopt when the server could not be asked.
std::optional<JobState> FindJob(Client& client, int id);
// Every job of ours (by tag prefix) in the send and done queues.
std::optional<std::vector<JobState>> JobsTagged(Client& client, const std::string& tagPrefix);
// JKILL; true once the server has it killed or it is done already.
bool KillJob(Client& client, int id);
// The received faxes the server's receive queue holds.
std::optional<std::vector<ReceivedFax>> ListReceived(Client& client);

// The lines of the listings, parsed (for tests, and the fuzz target).
std::vector<JobState> ParseJobs(const std::string& listing);
std::vector<ReceivedFax> ParseReceived(const std::string& listing);

}  // namespace cas::hylafax
