#pragma once
// A fax the server received, taken by the workstation as a call of the
// line: it rings in with the sender's identification (the received event
// is made, "Receiving status" while it lasts), comes down whole from the
// server's receive queue, and its pages go into the event one by one.
#include <filesystem>
#include <memory>

#include "platform/cas/engine/fax_line.h"
#include "platform/cas/lines/hylafax/hylafax_board.h"

namespace cas::hylafax {

// Whether the fax came down whole: until it has, the workstation has not
// taken it and fetches it again.
struct Fetched {
  bool whole = false;
};

// folder: where the fax is kept while its pages are read.
std::unique_ptr<FaxCall> MakeReceiveCall(ServerBoard& board, const ReceivedFax& fax, const std::filesystem::path& folder,
                                         std::shared_ptr<Fetched> fetched);

}  // namespace cas::hylafax
