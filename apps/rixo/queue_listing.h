#pragma once
// What `rixo queue` prints: the waiting tasks, the event on the line with
// its progress, and the last events that ended, from the journal.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cas/driver/event_store.h"
#include "platform/cas/driver/journal.h"

namespace rixo {

inline constexpr std::size_t kFinishedShown = 10;

// events: the queues, oldest first; journal: its last lines, oldest first;
// now: the machine clock's seconds; live: the queue of a running
// workstation, else its files while none runs (where an event that was on
// the line when the last run stopped waits for the next start).
std::string QueueListing(const std::vector<cas::Event>& events, const std::vector<cas::JournalEntry>& journal,
                         std::int64_t now, bool live = true);

}  // namespace rixo
