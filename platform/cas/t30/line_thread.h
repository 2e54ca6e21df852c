#pragma once
// A carrier that keeps to its own time: a modem wants an answer within some
// tens of milliseconds whatever the queue's disk is doing, so the carrier
// runs on a thread of its own, and the call's thread only hears what it saw.
#include <memory>

#include "platform/cas/t30/t30_carrier.h"

namespace cas {

// The carrier, run on by its own thread from now until it is done; its
// callbacks (pages drawn or caught) come on that thread.
std::unique_ptr<T30Carrier> OnOwnThread(std::unique_ptr<T30Carrier> carrier);

}  // namespace cas
