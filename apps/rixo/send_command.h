#pragma once
// `rixo send [--drive C=DIR] [--wait SECONDS] [--to NAME] NUMBER FILE...`
// (RunSend, in the command table): the files turned into fax pages and
// handed to the running workstation as one fax, or as several of at most
// ten pages each, to the same number.
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "apps/rixo/command_words.h"
#include "apps/rixo/exit_codes.h"

namespace rixo {

// What a hand-over answered, as `rixo handover` prints it.
struct HandOverAnswer {
  int exitCode = 0;
  std::string out;
  std::string err;
};
// id: the hand-over's request id; empty for none.
using HandOverFunction =
    std::function<HandOverAnswer(const std::string& document, const std::string& destination, const std::string& id)>;

struct SendRequest {
  std::string number;  // dialling characters only (fax_number.h)
  std::string name;    // the destination's name; empty for the monitor's default
  std::string id;      // --id: the request id; empty for none
  std::vector<std::filesystem::path> files;
  std::filesystem::path driveC;
};

// The request the words after "send" make, their options read by the
// command's rules already; an error (one line) when they make none. The
// drive is the caller's to set.
struct SendParse {
  SendRequest request;
  std::string error;
};
SendParse ParseSend(const CommandWords& words);

// Converts every file first: one that cannot be faxed stops the send before
// anything is written. Then each fax is written and handed over in turn,
// until one is not queued. With a request id each fax is handed over with
// an id of its own (KEY, then KEY/2, KEY/3...): a send asked again queues
// none of the faxes that were queued, and removes the pages it wrote for
// them again. Returns the exit code.
int Send(const SendRequest& request, const HandOverFunction& handOver, std::ostream& out, std::ostream& err);

}  // namespace rixo
