#pragma once
// One session with a HylaFAX server's hfaxd, in its client-server protocol:
// command lines over TCP answered by numbered replies (as FTP), and passive
// data connections for the documents and listings. Every wait has a
// deadline, so a server that stops answering never hangs the line. The
// password goes to the server and nowhere else: it is in no reply kept, no
// text for the user, no log.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cas::hylafax {

// A server's reply: its code (0 when none came) and its lines' texts.
struct Reply {
  int code = 0;
  std::string text;
  bool Preliminary() const { return code >= 100 && code < 200; }
  bool Ok() const { return code >= 200 && code < 300; }
  bool More() const { return code >= 300 && code < 400; }
};

class Client {
 public:
  // stop: when it turns true, every wait ends at once, as if the deadline
  // had come (the line is shutting down).
  explicit Client(std::chrono::milliseconds timeout, const std::atomic<bool>* stop = nullptr)
      : timeout_(timeout), stop_(stop) {}
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Connects and takes the greeting; false with Why() when not.
  bool Connect(const std::string& host, int port);
  // Takes a connected socket as the control connection, the greeting not
  // yet read (tests, the fuzz target); data connections go to host.
  bool Attach(int fd, const std::string& host);
  // USER, and PASS when the server asks for one.
  bool Login(const std::string& user, const std::string& password);
  // One command line and its reply. The line must hold no CR or LF.
  Reply Command(std::string_view line);
  // The command, and true when the server took it (its reply in *taken);
  // else Why() says what it answered.
  bool Expect(std::string_view line, Reply* taken = nullptr);
  // Stores bytes as a new temporary file of the session (STOT); its name on
  // the server, which the session's job can then name as its document.
  std::optional<std::string> StoreTemporary(std::span<const std::uint8_t> bytes);
  // Stores bytes as a file of that name (in tmp/), which hfaxd makes only
  // when there is none: of two sessions storing one name, one alone is
  // told yes. False with Why() when not made.
  bool StoreNew(std::string_view file, std::span<const std::uint8_t> bytes);
  // What LIST gives for a folder of the spool (sendq, doneq, recvq), in the
  // format the session set (JOBFMT, RCVFMT).
  std::optional<std::string> List(std::string_view folder);
  // A file of the spool, whole (RETR).
  std::optional<std::vector<std::uint8_t>> Retrieve(std::string_view file);
  // QUIT, and the connection closed; the server drops what the session left
  // unsubmitted.
  void Quit();

  bool Connected() const { return control_ >= 0; }
  // What went wrong last, in words for the journal.
  const std::string& Why() const { return why_; }

 private:
  bool Fail(std::string why);
  bool Greeted();
  bool SendLine(std::string_view line);
  Reply ReadReply();
  std::optional<std::string> ReadLine();
  int OpenPassive();
  // A transfer's two replies around the data connection's bytes.
  bool StartTransfer(std::string_view command, int data);
  // The bytes up on a data connection for command (STOT, STOR).
  bool Upload(std::string_view command, std::span<const std::uint8_t> bytes);
  bool EndTransfer(int data);
  void Close();
  void DropUnused();

  std::chrono::milliseconds timeout_;
  const std::atomic<bool>* stop_;
  int control_ = -1;
  std::string host_;
  std::string pending_;  // bytes read past the last line
  // The data connection of a transfer the server refused, and its port:
  // hfaxd keeps it waiting and hands it to the next transfer on that port.
  int unused_ = -1;
  int unusedPort_ = 0;
  int dataPort_ = 0;  // of the last PASV
  Reply last_;           // a transfer's last reply
  std::string why_;
};

}  // namespace cas::hylafax
