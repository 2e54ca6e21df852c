#pragma once
// What the workstation keeps of a send in its event to find the server's
// job again after a restart (the event's line reference): the job's id,
// once the server gave one, and the tag the job carries on the server
// (JOBINFO), made before the job is, so that a job whose id never reached
// us is found by its tag and never made twice.
#include <optional>
#include <string>

namespace cas::hylafax {

struct JobReference {
  int job = 0;      // 0 until the server gave the id
  std::string tag;  // WORKSTATION-HANDLE-NONCE
  bool operator==(const JobReference&) const = default;
};

// "hylafax job 12 tag 3fa9c2d1-7-8b1e0c44"
std::string ReferenceText(const JobReference& reference);
// Nothing for a text that is not one (another line's, or none).
std::optional<JobReference> ParseReference(const std::string& text);
// A new tag for a send of event handle: the workstation's prefix, the
// handle, and a nonce, so that no two sends ever share one.
std::string NewTag(const std::string& prefix, unsigned handle);
// The workstation's prefix of its tags: kept in folder (HYLAFAX.ID), made
// on first use; empty when it can be neither read nor made.
std::string WorkstationPrefix(const std::string& folder);

}  // namespace cas::hylafax
