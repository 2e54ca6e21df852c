#pragma once
// `rixo send [--to NAME [NUMBER]]... [--list FILE]... [--cover] [--subject
// TEXT] [--note TEXT] [NUMBER] FILE...` (RunSend, in the command table): the
// files turned into fax pages once and handed to the running workstation as
// one fax per destination, or as several of at most ten pages each, with a
// cover sheet first when asked.
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "apps/office/destinations.h"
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
  std::vector<office::DestinationAsked> destinations;
  std::vector<std::filesystem::path> files;
  std::filesystem::path driveC;
  std::filesystem::path configFolder;  // the user's: phone book, cover template, rixo.conf
  bool cover = false;
  std::string subject, note;  // UTF-8, for the cover sheet
  std::string id;             // --id: the request id; empty for none
  // How the files are named in what is said (a mail's attachments); their
  // paths when empty.
  std::vector<std::string> shownAs;
  // A file that cannot be faxed is passed over (and named in the outcome)
  // rather than stopping the send, as long as another one makes pages.
  bool passOverUnreadable = false;
  // --password-file: the first line of this file (standard input for "-")
  // opens encrypted PDFs; not on the command line, where other users see it.
  std::filesystem::path passwordFile;
};

// The request the words after "send" make, their options read by the
// command's rules already; an error (one line) when they make none. The
// drive and the configuration folder are the caller's to set.
struct SendParse {
  SendRequest request;
  std::string error;
};
SendParse ParseSend(const CommandWords& words);

struct CommandCall;
// Hand-overs as `rixo handover` makes them, for the call's workstation.
HandOverFunction HandOverFor(const CommandCall& call);

// The rule of --to: the word after NAME is its number when it is one.
bool IsNumberWord(std::string_view word);

// One fax of a send, as it was handed over.
struct SentFax {
  office::Destination to;
  std::string document;  // the page list's name
  HandOverAnswer answer;
  std::optional<int> handle;  // the event it was queued as
};
struct SendOutcome {
  int exitCode = 0;
  std::vector<SentFax> faxes;
  std::vector<std::string> faxed;       // "offer.pdf (2 pages)", and the cover sheet
  std::vector<std::string> passedOver;  // "report.docx is not a kind of file that can be faxed"
};

// Resolves the destinations and converts every file first, its pages
// written once as they come: a name that is not in the phone book, a file
// that cannot be faxed or more pages than a send takes stops the send before
// anything is handed over, and what was written is removed. Then a page
// list is written for each destination's fax, and each fax handed over in
// turn; a fax that is not queued stops the faxes after it to the same
// destination only.
// With a request id each fax is handed over with an id of its own, in the
// order they go (KEY, then KEY/2, KEY/3...): a send asked again queues none
// of the faxes that were queued, and lets go of the pages it wrote for them.
SendOutcome Send(const SendRequest& request, const HandOverFunction& handOver, std::ostream& out, std::ostream& err);

}  // namespace rixo
