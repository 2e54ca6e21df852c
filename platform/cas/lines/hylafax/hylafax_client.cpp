/*
 * Speaks the FTP-like protocol of a HylaFAX server over non-blocking sockets, with a deadline on
 * socket waits and an optional stop flag that ends them early. Commands and replies alternate on
 * the control connection; each transfer asks for a passive port, connects to it, sends its
 * command, moves the bytes, closes the data connection and then reads a final reply. A reply code
 * of 0 means that no usable reply came and that the reason is already stored. Once replies can no
 * longer be matched to commands the session is closed, and the caller has to connect and log in
 * again.
 */
#include "platform/cas/lines/hylafax/hylafax_client.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <regex>
#include <utility>

namespace cas::hylafax {
namespace {

using Clock = std::chrono::steady_clock;

// A listing or a received fax larger than this is no answer of a fax server.
constexpr std::size_t kMostData = 256u << 20;
// A reply line longer than this is no reply, and so are more lines than these.
constexpr std::size_t kLongestLine = 64u << 10;
constexpr std::size_t kMostReplyLines = 4096;
// A wait looks this often whether the line is stopping.
constexpr int kStopLookMilliseconds = 100;

// Never negative, because poll takes a negative timeout as waiting forever.
int MillisecondsLeft(Clock::time_point end) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until fd is ready for events; false when the deadline came first,
// or stop turned true.
bool Ready(int fd, short events, Clock::time_point end, const std::atomic<bool>* stop) {
  // An error or hang-up on the socket also counts as ready; the send, recv or getsockopt that
  // follows reports what happened.
  pollfd p{fd, events, 0};
  for (;;) {
    if (stop && *stop) return false;
    const int left = MillisecondsLeft(end);
    const int n = poll(&p, 1, stop ? std::min(left, kStopLookMilliseconds) : left);
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return false;
    // Only a wait that covered all the time left ends in failure. With a stop flag and 250 ms
    // left, poll runs for about 100, 100 and 50 ms, and the third empty result returns false.
    if (n == 0 && left <= kStopLookMilliseconds) return false;
  }
}

// A TCP connection to host:port within the deadline, or -1 with why set.
int ConnectTcp(const std::string& host, int port, Clock::time_point end, std::string& why,
               const std::atomic<bool>* stop) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int lookup = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (lookup != 0) {
    why = "cannot find the fax server " + host + " (" + gai_strerror(lookup) + ")";
    return -1;
  }
  int fd = -1;
  why = "cannot reach the fax server " + host + ":" + std::to_string(port);
  // The addresses are tried in turn until one connects, all under the same deadline. Each failure
  // adds its reason to why, so why means something only when -1 is returned.
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    int error = connect(fd, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
    if (error == EINPROGRESS) {
      socklen_t size = sizeof error;
      // A non-blocking connect reports its outcome through SO_ERROR once the socket is writable. A
      // wait that ended early, by deadline or by stop, is reported as a timeout.
      error = Ready(fd, POLLOUT, end, stop) ? (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size), error) : ETIMEDOUT;
    }
    if (error != 0) {
      why += std::string(" (") + std::strerror(error) + ")";
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  return fd;
}

// The deadline of a transfer is for each step of it, so a long document on
// a slow link goes through while a stalled one does not.
bool SendAll(int fd, std::span<const std::uint8_t> bytes, std::chrono::milliseconds idle,
             const std::atomic<bool>* stop) {
  while (!bytes.empty()) {
    if (!Ready(fd, POLLOUT, Clock::now() + idle, stop)) return false;
    // MSG_NOSIGNAL turns a connection closed by the peer into an error return instead of a SIGPIPE
    // that would end the process. A send may take only part of the bytes; the rest goes round
    // again.
    const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

// Everything the peer sends until it closes; nullopt on a deadline, an
// error or too much.
std::optional<std::string> ReceiveAll(int fd, std::chrono::milliseconds idle, const std::atomic<bool>* stop) {
  std::string data;
  char buffer[65536];
  for (;;) {
    if (!Ready(fd, POLLIN, Clock::now() + idle, stop)) return std::nullopt;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n < 0) return std::nullopt;
    // The peer's close marks the end of the data, so an empty transfer is a valid empty string.
    // Whether the server finished properly is told only by the final reply that EndTransfer reads.
    if (n == 0) return data;
    if (data.size() + static_cast<std::size_t>(n) > kMostData) return std::nullopt;
    data.append(buffer, static_cast<std::size_t>(n));
  }
}

// The port of a passive-mode reply: "227 Entering passive mode (h1,h2,h3,h4,p1,p2)".
std::optional<int> PassivePort(const std::string& text) {
  static const std::regex address(R"(\((\d+),(\d+),(\d+),(\d+),(\d+),(\d+)\))");
  std::smatch m;
  if (!std::regex_search(text, m, address)) return std::nullopt;
  auto byte = [](const std::string& digits) {
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size() && value <= 255 ? value : -1;
  };
  const int high = byte(m[5].str()), low = byte(m[6].str());
  if (high < 0 || low < 0) return std::nullopt;
  // The port comes as two bytes, high one first: 156,64 gives 156 * 256 + 64 = 40000. A number
  // above 255 has already been turned down.
  return high * 256 + low;
}

// The file a STOT named: "... FILE: /tmp/doc12.tif ...".
std::optional<std::string> StoredName(const std::string& text) {
  // The last character may not be a dot, so a full stop ending the sentence stays out of the name:
  // "FILE: /tmp/doc12.tif." gives /tmp/doc12.tif.
  static const std::regex file(R"(FILE: ([^ ()]+[^ ().]))");
  std::smatch m;
  if (!std::regex_search(text, m, file)) return std::nullopt;
  return m[1].str();
}

}  // namespace

Client::~Client() { Close(); }

// Can be called repeatedly. Unread bytes are dropped so that the next session does not take them
// for its own replies. The stored reason is untouched, which lets callers close first and then set
// it.
void Client::Close() {
  if (control_ >= 0) close(control_);
  control_ = -1;
  pending_.clear();
  DropUnused();
}

void Client::DropUnused() {
  if (unused_ >= 0) close(unused_);
  unused_ = -1;
  unusedPort_ = 0;
}

bool Client::Fail(std::string why) {
  why_ = std::move(why);
  return false;
}

bool Client::Connect(const std::string& host, int port) {
  Close();
  host_ = host;
  control_ = ConnectTcp(host, port, Clock::now() + timeout_, why_, stop_);
  if (control_ < 0) return false;
  return Greeted();
}

// Takes over a socket that is already connected: from here on the client closes it, also when the
// greeting is refused.
bool Client::Attach(int fd, const std::string& host) {
  Close();
  host_ = host;
  control_ = fd;
  return Greeted();
}

bool Client::Greeted() {
  const Reply greeting = ReadReply();
  if (greeting.code == 220) return true;
  Close();
  return Fail(greeting.code == 0 ? "the fax server " + host_ + " did not greet" : "the fax server refused: " + greeting.text);
}

bool Client::Login(const std::string& user, const std::string& password) {
  // A server that asks for nothing more after USER is logged in without PASS.
  Reply reply = Command("USER " + user);
  if (reply.More()) {
    // The password is sent, never kept: Command keeps no line it sends.
    reply = Command("PASS " + password);
  }
  if (!reply.Ok()) return Fail(reply.code == 0 ? why_ : "the fax server refused the login of " + user + ": " + reply.text);
  const Reply binary = Command("TYPE I");
  return binary.Ok() || Fail("the fax server refused binary transfers: " + binary.text);
}

bool Client::SendLine(std::string_view line) {
  if (control_ < 0) return Fail("not connected to the fax server");
  // A line break inside the text would reach the server as a second command, and every later reply
  // would then be matched to the wrong one.
  if (line.find_first_of("\r\n") != std::string_view::npos) return Fail("a command line may not hold a line break");
  std::string bytes(line);
  bytes += "\r\n";
  if (SendAll(control_, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, timeout_, stop_))
    return true;
  // Part of the line may have gone out, so the session cannot be continued.
  Close();
  return Fail("the connection to the fax server was lost");
}

std::optional<std::string> Client::ReadLine() {
  // One deadline covers the whole line, unlike a transfer, where each step gets a new one. Bytes
  // after the line break stay in pending_ for the next call.
  const Clock::time_point end = Clock::now() + timeout_;
  for (;;) {
    const std::size_t eol = pending_.find('\n');
    if (eol != std::string::npos) {
      std::string line = pending_.substr(0, eol);
      pending_.erase(0, eol + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    if (pending_.size() > kLongestLine || !Ready(control_, POLLIN, end, stop_)) break;
    char buffer[4096];
    const ssize_t n = recv(control_, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) break;
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
  Close();
  Fail("the fax server stopped answering");
  return std::nullopt;
}

// "NNN text", or "NNN-text" and more lines up to "NNN text".
Reply Client::ReadReply() {
  Reply reply;
  std::optional<std::string> line = ReadLine();
  if (!line) return reply;
  auto coded = [](const std::string& l) {
    return l.size() >= 3 && std::isdigit(static_cast<unsigned char>(l[0])) &&
           std::isdigit(static_cast<unsigned char>(l[1])) && std::isdigit(static_cast<unsigned char>(l[2]));
  };
  if (!coded(*line)) {
    Close();
    Fail("the fax server's reply made no sense");
    return reply;
  }
  const std::string code = line->substr(0, 3);
  reply.text = line->size() > 4 ? line->substr(4) : "";
  if (line->size() > 3 && (*line)[3] == '-') {
    for (std::size_t lines = 1;; ++lines) {
      if (lines > kMostReplyLines) {
        Close();
        Fail("the fax server's reply went on without end");
        return reply;
      }
      line = ReadLine();
      if (!line) return reply;
      const bool last = line->rfind(code + " ", 0) == 0 || *line == code;
      reply.text += "\n" + (coded(*line) && line->size() > 3 && line->compare(0, 3, code) == 0 ? line->substr(4) : *line);
      if (last) break;
    }
  }
  reply.code = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
  return reply;
}

Reply Client::Command(std::string_view line) {
  if (!SendLine(line)) return {};
  return ReadReply();
}

bool Client::Expect(std::string_view line, Reply* taken) {
  const Reply reply = Command(line);
  if (taken != nullptr) *taken = reply;
  if (reply.Ok()) return true;
  if (reply.code == 0) return false;
  // Only the first two words of the command are quoted, which leaves its further values out of the
  // message; a command of one or two words is quoted whole.
  return Fail("the fax server refused " + std::string(line.substr(0, line.find(' ', line.find(' ') + 1))) + ": " +
              reply.text);
}

// A data connection as the server's passive reply names it: always to the
// host of the control connection, whatever address the reply gives.
int Client::OpenPassive() {
  const Reply reply = Command("PASV");
  const std::optional<int> port = reply.code == 227 ? PassivePort(reply.text) : std::nullopt;
  if (!port) {
    Fail(reply.code == 0 ? why_ : "the fax server gave no data connection: " + reply.text);
    return -1;
  }
  // After a refused transfer hfaxd offers the same port again and sends the
  // next transfer over the connection it has waiting there, ours still.
  dataPort_ = *port;
  // Ownership goes back to the caller, and unused_ is emptied so that the socket is not closed
  // twice.
  if (unused_ >= 0 && unusedPort_ == *port) return std::exchange(unused_, -1);
  DropUnused();
  std::string why;
  const int data = ConnectTcp(host_, *port, Clock::now() + timeout_, why, stop_);
  if (data < 0) Fail(why);
  return data;
}

// On refusal the data socket is kept in unused_ for the next OpenPassive, so callers must not
// close it after a false return.
bool Client::StartTransfer(std::string_view command, int data) {
  const Reply reply = Command(command);
  if (reply.Preliminary()) return true;
  DropUnused();
  unused_ = data;
  unusedPort_ = dataPort_;
  return Fail(reply.code == 0 ? why_ : "the fax server refused " + std::string(command) + ": " + reply.text);
}

bool Client::EndTransfer(int data) {
  // Closing comes before reading: for an upload the close tells the server that the document is
  // complete, and waiting for the final reply first would run into the deadline.
  if (data >= 0) close(data);
  const Reply done = ReadReply();
  last_ = done;
  return done.Ok() || Fail(done.code == 0 ? why_ : "a transfer with the fax server failed: " + done.text);
}

bool Client::Upload(std::string_view command, std::span<const std::uint8_t> bytes) {
  const int data = OpenPassive();
  if (data < 0 || !StartTransfer(command, data)) return false;
  if (!SendAll(data, bytes, timeout_, stop_)) {
    close(data);
    // No final reply is awaited for a half-sent document; the whole session ends instead.
    Close();
    return Fail("the connection to the fax server was lost while a document went up");
  }
  return EndTransfer(data);
}

std::optional<std::string> Client::StoreTemporary(std::span<const std::uint8_t> bytes) {
  if (!Upload("STOT", bytes)) return std::nullopt;
  // The name is in the final reply of the upload just made, which EndTransfer left in last_;
  // another transfer would overwrite it.
  std::optional<std::string> name = StoredName(last_.text);
  if (!name) Fail("the fax server did not say where it stored the document");
  return name;
}

bool Client::StoreNew(std::string_view file, std::span<const std::uint8_t> bytes) {
  return Upload("STOR " + std::string(file), bytes);
}

std::optional<std::string> Client::List(std::string_view folder) {
  const int data = OpenPassive();
  if (data < 0 || !StartTransfer("LIST " + std::string(folder), data)) return std::nullopt;
  std::optional<std::string> listing = ReceiveAll(data, timeout_, stop_);
  // The final reply is read even when the data did not come whole, or the next command would take
  // it for its own. If both failed, the reason given is that of the reply.
  if (!EndTransfer(data)) return std::nullopt;
  if (!listing) Fail("a listing from the fax server did not come whole");
  return listing;
}

std::optional<std::vector<std::uint8_t>> Client::Retrieve(std::string_view file) {
  const int data = OpenPassive();
  if (data < 0 || !StartTransfer("RETR " + std::string(file), data)) return std::nullopt;
  std::optional<std::string> bytes = ReceiveAll(data, timeout_, stop_);
  if (!EndTransfer(data)) return std::nullopt;
  if (!bytes) {
    Fail("a file from the fax server did not come whole");
    return std::nullopt;
  }
  return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

void Client::Quit() {
  // The answer to QUIT is read but ignored. Once stop is set the waits fail at once, so a shutdown
  // is not held up here.
  if (control_ >= 0 && SendLine("QUIT")) ReadReply();
  Close();
}

}  // namespace cas::hylafax
