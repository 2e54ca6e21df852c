#pragma once
// A send through the fax server, as a call of the line: the task's pages go
// up as one TIFF in a job that carries the task's tag, and what the
// server's queue shows of the job becomes the call's progress: waiting
// there, dialled while a modem has it, the pages and the remote station's
// identification once the server reports them, and its end. A try the
// server makes again itself is told as such; a kill is the hang-up. The job
// is found again after a restart by the reference the event keeps, and
// never made twice.
#include <memory>

#include "platform/cas/engine/engine.h"
#include "platform/cas/engine/fax_line.h"
#include "platform/cas/lines/hylafax/hylafax_board.h"
#include "platform/cas/pages/outgoing_pages.h"

namespace cas::hylafax {

// folder: where the TIFF is made before it goes up.
std::unique_ptr<FaxCall> MakeSendCall(ServerBoard& board, LineSink& sink, const Job& job, const OutgoingPages& pages,
                                      const std::filesystem::path& folder);

// The server's send time for a task due at sendAt (machine clock seconds,
// 0 for now) while the machine's clock reads machineNow: "NOW", or
// YYYYMMDDHHMM in UTC, as far ahead of the real time as the task is of the
// machine's.
std::string ServerSendTime(std::int64_t sendAt, std::int64_t machineNow, std::int64_t realNow);

}  // namespace cas::hylafax
