#pragma once
// The sub-commands' side of the control socket: one request, one reply,
// within a deadline that counts from the first attempt to connect.
#include <chrono>
#include <string>

#include "apps/rixo/control_protocol.h"

namespace rixo {

enum class ExchangeState {
  Answered,       // reply holds the workstation's answer
  NoWorkstation,  // nothing listens at the socket
  NotOurs,        // the socket belongs to another user; nothing was sent
  NoAnswer,       // no whole answer before the deadline
  TooLong,        // the request does not fit; nothing was sent
};

struct Exchange {
  ExchangeState state = ExchangeState::NoAnswer;
  ControlReply reply;
};

Exchange Ask(const std::string& socketPath, const ControlRequest& request, std::chrono::milliseconds deadline);

}  // namespace rixo
