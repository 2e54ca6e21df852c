#pragma once
// The monitor's background procedure: while any program waits for a key it
// shows the fax driver's current event in the "Current Fax Status" window.
#include <optional>
#include <string>

#include "platform/pc/program.h"
#include "queue/cas_call.h"

namespace monitor {

inline constexpr std::uint16_t kStatusLineWidth = 60;

// What one run writes; a line left empty is not written at all.
struct StatusLines {
  std::optional<std::string> line1;
  std::optional<std::string> line2;
};

// The lines for a driver that is gone.
StatusLines NoDriverLines();
// The lines for the answer of CAS function 10h and the area it filled.
StatusLines EventLines(std::int16_t result, const queue::EventStatus& status);

// Switches to the monitor's data (monitor), asks the driver, writes the
// lines into the status window and then runs the previous background
// procedure, whatever was written.
void PollStatus(pc::ProgramContext& monitor);

}  // namespace monitor
