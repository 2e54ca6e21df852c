#pragma once
// The faxes the server received that are this workstation's, each taken
// once: a fax is new while others may read it on the server (RecvFileMode
// 0664); the workstation that takes it makes it 0640 (CHMOD), which only a
// desk of the fax user's group may do and which takes that right away with
// it, so no other desk takes it again; of desks that change its mode at
// the same moment, the one whose mark (TakenMark) the server keeps takes it. Which faxes are the workstation's is
// hylafax-receive: all, none, or the modems that took them (read in the
// server's session logs). A fax taken is noted in HYLAFAX.RCV beside the
// queue until it is in the receive queue, so that a stop in between loses
// nothing.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/cas/engine/engine.h"
#include "platform/cas/lines/hylafax/hylafax_board.h"

namespace cas::hylafax {

class Intake {
 public:
  // folder: where the notes are kept, and a fax while its pages are read.
  Intake(const DriverSettings& settings, std::filesystem::path folder);
  // Takes at most one fax, into sink's receive queue.
  void Turn(ServerBoard& board, LineSink& sink);

 private:
  bool Mine(ServerBoard& board, LineSink& sink, const ReceivedFax& fax);
  // The modem that took the fax, from the session logs; empty when not known.
  std::string ModemOf(ServerBoard& board, LineSink& sink, const std::string& file);
  bool Claim(ServerBoard& board, LineSink& sink, const ReceivedFax& fax);
  // The fax into the receive queue; whether it came down whole.
  bool Receive(ServerBoard& board, LineSink& sink, const ReceivedFax& fax);
  bool Note(const std::string& file, bool taken);

  std::vector<std::string> receive_;  // "all", or modems; empty: none
  std::filesystem::path folder_;
  std::vector<std::string> taken_;    // claimed, not yet in the receive queue (HYLAFAX.RCV)
  std::set<std::string> passed_;      // faxes not the workstation's, or not to be taken
  std::map<std::string, std::string> modems_;  // fax file -> the modem's device id
  std::set<std::string> logsRead_;
  std::set<std::string> told_;        // notices given once
};

// The file a desk that takes a received fax makes on the server; hfaxd
// stores a name once (later STORs of it are refused) and faxcron clears it
// after a day, when the fax is no longer new.
std::string TakenMark(const std::string& file);
// "-rw-r--" (hfaxd's owner and others bits): a fax others may read is new.
bool NewOnServer(const std::string& mode);
// A session log's fax and the modem that took it ("pts_3"), when it is one
// of a received fax.
std::optional<std::pair<std::string, std::string>> ReceivedInLog(const std::string& log);

}  // namespace cas::hylafax
