#include "platform/cas/lines/hylafax/hylafax_intake.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/cas/engine/receive_call.h"
#include "platform/cas/lines/hylafax/hylafax_receive_call.h"
#include "platform/host/durable_file.h"

namespace cas::hylafax {

namespace {

constexpr const char* kNotes = "HYLAFAX.RCV";
// A fax's session log is among the newest; older ones are not read.
constexpr std::size_t kLogsLooked = 50;
// Long enough for a mark stored at the same moment by another desk to be
// written whole.
constexpr auto kMarkSettles = std::chrono::milliseconds(1000);

// A modem as HylaFAX names its files: "/dev/ttyS0" and "ttyS0" are "ttyS0",
// "/dev/pts/3" is "pts_3".
std::string DeviceId(std::string device) {
  if (device.rfind("/dev/", 0) == 0) device.erase(0, 5);
  std::replace(device.begin(), device.end(), '/', '_');
  return device;
}

}  // namespace

std::string TakenMark(const std::string& file) { return "tmp/taken-" + file; }

bool NewOnServer(const std::string& mode) { return mode.size() == 7 && mode[4] == 'r'; }

std::optional<std::pair<std::string, std::string>> ReceivedInLog(const std::string& log) {
  std::string device, file;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (const std::size_t at = line.find("DEVICE '"); at != std::string::npos && device.empty()) {
      const std::size_t end = line.find('\'', at + 8);
      if (end != std::string::npos) device = line.substr(at + 8, end - at - 8);
    }
    if (const std::size_t at = line.find("RECV FAX ("); at != std::string::npos && file.empty()) {
      const std::size_t name = line.find(": recvq/", at);
      if (name == std::string::npos) continue;
      const std::size_t end = line.find(' ', name + 8);
      file = line.substr(name + 8, end == std::string::npos ? std::string::npos : end - name - 8);
    }
  }
  device = DeviceId(device);
  if (device.empty() || file.empty()) return std::nullopt;
  return std::make_pair(file, device);
}

Intake::Intake(const DriverSettings& settings, std::filesystem::path folder)
    : receive_(settings.hylafax.receive), folder_(std::move(folder)) {
  for (std::string& modem : receive_) modem = modem == "all" ? modem : DeviceId(modem);
  std::ifstream in(folder_ / kNotes);
  for (std::string file; std::getline(in, file);)
    if (!file.empty()) taken_.push_back(file);
}

bool Intake::Note(const std::string& file, bool taken) {
  const auto at = std::find(taken_.begin(), taken_.end(), file);
  if (taken && at == taken_.end()) taken_.push_back(file);
  if (!taken && at != taken_.end()) taken_.erase(at);
  std::string text;
  for (const std::string& name : taken_) text += name + "\n";
  return host::WriteWhole(folder_ / kNotes, text.data(), text.size());
}

void Intake::Turn(ServerBoard& board, LineSink& sink) {
  if (receive_.empty() || folder_.empty()) return;
  const std::optional<std::vector<ReceivedFax>> faxes = ListReceived(board.Session());
  if (!faxes) return;
  const auto find = [&](const std::string& file) {
    return std::find_if(faxes->begin(), faxes->end(), [&](const ReceivedFax& f) { return f.file == file; });
  };
  // One taken before and not yet in the receive queue goes first.
  for (const std::string& file : std::vector<std::string>(taken_)) {
    const auto fax = find(file);
    if (fax == faxes->end()) {
      Note(file, false);
      continue;
    }
    if (Receive(board, sink, *fax)) Note(file, false);
    return;
  }
  for (const ReceivedFax& fax : *faxes) {
    if (fax.inProgress || !NewOnServer(fax.mode) || passed_.contains(fax.file) || !Mine(board, sink, fax)) continue;
    if (!Claim(board, sink, fax)) continue;
    if (Receive(board, sink, fax)) Note(fax.file, false);
    return;
  }
}

bool Intake::Mine(ServerBoard& board, LineSink& sink, const ReceivedFax& fax) {
  if (std::find(receive_.begin(), receive_.end(), "all") != receive_.end()) return true;
  const std::string modem = ModemOf(board, sink, fax.file);
  if (modem.empty()) return false;
  if (std::find(receive_.begin(), receive_.end(), modem) != receive_.end()) return true;
  passed_.insert(fax.file);
  return false;
}

std::string Intake::ModemOf(ServerBoard& board, LineSink& sink, const std::string& file) {
  if (const auto known = modems_.find(file); known != modems_.end()) return known->second;
  Client& client = board.Session();
  if (!client.Expect("FILEFMT \"%f\"")) return "";
  const std::optional<std::string> listing = client.List("log");
  if (!listing) return "";
  std::vector<std::string> logs;
  std::istringstream in(*listing);
  for (std::string name; std::getline(in, name);) {
    if (!name.empty() && name.back() == '\r') name.pop_back();
    if (name.size() > 1 && name[0] == 'c' && name.find_first_not_of("0123456789", 1) == std::string::npos)
      logs.push_back(name);
  }
  // Named by a growing number: the newest last.
  std::sort(logs.begin(), logs.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() > b.size() : a > b;
  });
  if (logs.size() > kLogsLooked) logs.resize(kLogsLooked);
  bool unread = false;
  for (const std::string& log : logs) {
    if (logsRead_.contains(log)) continue;
    const std::optional<std::vector<std::uint8_t>> bytes = client.Retrieve("log/" + log);
    if (!bytes) {
      unread = true;
      continue;
    }
    logsRead_.insert(log);
    if (const auto received = ReceivedInLog(std::string(bytes->begin(), bytes->end()))) modems_[received->first] = received->second;
    if (modems_.contains(file)) return modems_[file];
  }
  if (unread && told_.insert("logs").second)
    sink.LineNotice("the fax server's session logs cannot be read, so which modem took a fax is not known: "
                    "give its modems LogFileMode 0644, or set hylafax-receive = all");
  return "";
}

bool Intake::Claim(ServerBoard& board, LineSink& sink, const ReceivedFax& fax) {
  // Noted first: a stop after the claim finds the fax again as ours.
  if (!Note(fax.file, true)) return false;
  const Reply reply = board.Session().Command("CHMOD recvq/" + fax.file + " 0640");
  if (reply.Ok()) {
    // Two desks may both have seen it new and both changed its mode: the
    // one whose mark the server makes takes it.
    const std::string mark = board.Prefix() + "\n";
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(mark.data()), mark.size());
    if (board.Session().StoreNew(TakenMark(fax.file), bytes)) {
      // hfaxd looks for the name before it makes the file, so two marks
      // stored at the same moment may both be told yes: once both are
      // written, the mark the file holds says whose the fax is.
      std::this_thread::sleep_for(kMarkSettles);
      const std::optional<std::vector<std::uint8_t>> held = board.Session().Retrieve(TakenMark(fax.file));
      if (held && std::equal(held->begin(), held->end(), bytes.begin(), bytes.end())) return true;
    }
    Note(fax.file, false);
    if (board.Session().Connected()) passed_.insert(fax.file);
    return false;
  }
  Note(fax.file, false);
  if (reply.code == 0) return false;
  passed_.insert(fax.file);
  // Another desk was first, or this one may not take faxes: the server
  // tells them apart by what it lists now.
  const std::optional<std::vector<ReceivedFax>> now = ListReceived(board.Session());
  if (!now) return false;
  const auto again = std::find_if(now->begin(), now->end(), [&](const ReceivedFax& f) { return f.file == fax.file; });
  if (again != now->end() && NewOnServer(again->mode) && told_.insert("claim").second)
    sink.LineNotice("the fax server does not let " + board.User() + " take received faxes (" + reply.text +
                    "): hosts.hfaxd must give " + board.User() + " the fax user's group id, and the modems RecvFileMode 0664");
  return false;
}

bool Intake::Receive(ServerBoard& board, LineSink& sink, const ReceivedFax& fax) {
  IncomingFax incoming;
  incoming.remoteIdent = fax.sender;
  auto fetched = std::make_shared<Fetched>();
  std::unique_ptr<LiveCall> call = ReceiveOnLine(sink, incoming, MakeReceiveCall(board, fax, folder_, fetched));
  while (call && call->Advance(0)) {
  }
  return fetched->whole;
}

}  // namespace cas::hylafax
