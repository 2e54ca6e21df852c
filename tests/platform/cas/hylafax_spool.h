#pragma once
// A real HylaFAX server for a test, on a spool folder of the test's own:
// its client-server daemon hfaxd on a free loopback port, its scheduler
// faxq, and for a modem (side B of the software modem pair) faxgetty, or
// faxmodem when faxq alone is to use it. They run only as root and then
// work as the fax user uucp (Skipped() says why a test cannot have them);
// each dies with the test (tests/support/peer_process.h).
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/eventually.h"
#include "tests/support/peer_process.h"
#include "tests/support/temp_folder.h"

namespace cas_test {

class HylafaxSpool {
 public:
  static constexpr const char* kHfaxd = "/usr/sbin/hfaxd";
  static constexpr const char* kFaxq = "/usr/sbin/faxq";
  static constexpr const char* kFaxGetty = "/usr/sbin/faxgetty";
  static constexpr const char* kFaxModem = "/usr/sbin/faxmodem";
  static constexpr const char* kFaxSend = "/usr/lib/hylafax/bin/faxsend";
  // The scripts faxq runs from the spool's bin/ (tiff2fax prepares a TIFF).
  static constexpr const char* kScripts = "/var/spool/hylafax/bin";
  static constexpr const char* kSetupCache = "/etc/hylafax/setup.cache";
  static constexpr std::chrono::seconds kSchedulerSettles{3};

  // Why this machine cannot run the servers for a test; empty when it can.
  static std::string Skipped() {
    for (const char* program : {kHfaxd, kFaxq, kFaxGetty, kFaxModem, kFaxSend})
      if (access(program, X_OK) != 0)
        return std::string(program) + " is not installed (scripts/test.sh installs hylafax-server)";
    if (geteuid() != 0) return "HylaFAX's servers run only as root (\"must run with real uid root\")";
    if (getpwnam("uucp") == nullptr) return "there is no user uucp for HylaFAX's servers to work as";
    return {};
  }

  struct Options {
    std::vector<std::string> clients;  // lines of etc/hosts.hfaxd (client-regex:uid:crypt(password):admin)
    std::string scheduler;             // more lines of the scheduler's etc/config
    std::string modemLink;             // the modem's device (a link to it); empty: no modem
    std::string modem;                 // more lines of the modem's etc/config.DEVID
    std::vector<std::string> moreModemLinks;  // the server's other modems, set up as the first
  };

  explicit HylafaxSpool(const Options& options) {
    for (const char* sub : {"etc", "log", "recvq", "sendq", "docq", "doneq", "status", "info", "client", "tmp",
                            "archive", "pollq", "lock", "dev", "config"})
      std::filesystem::create_directory(Root() / sub);
    std::filesystem::create_directory_symlink(kScripts, Root() / "bin");
    std::filesystem::create_symlink(kSetupCache, Root() / "etc" / "setup.cache");
    const std::string common = "CountryCode: 1\nAreaCode: 555\nLongDistancePrefix: 1\nInternationalPrefix: 011\n"
                               "UUCPLockDir: " + (Root() / "lock").string() +
                               "\nServerTracing: 1\nSessionTracing: 0x4F\nLogFileMode: 0644\n";
    std::ofstream(Root() / "etc" / "config") << common << "SendFaxCmd: " << kFaxSend << "\nNotifyCmd: /bin/true\n"
                                             << options.scheduler;
    std::vector<std::string> links = options.moreModemLinks;
    if (!options.modemLink.empty()) links.insert(links.begin(), options.modemLink);
    for (const std::string& link : links) {
      devices_.push_back(std::filesystem::read_symlink(link).string());
      std::string id = devices_.back().substr(std::string("/dev/").size());
      std::replace(id.begin(), id.end(), '/', '_');
      std::ofstream(Root() / "etc" / ("config." + id))
          << common << "ModemType: Class1\nModemRate: 19200\nModemFlowControl: rtscts\n"
          << "FAXNumber: 555 0188\nLocalIdentifier: \"555 0188\"\nRingsBeforeAnswer: 1\n"
          << "RecvFileMode: 0644\nFaxRcvdCmd: /bin/true\n" << options.modem;
      ids_.push_back(id);
    }
    if (!devices_.empty()) {
      device_ = devices_.front();
      deviceId_ = ids_.front();
    }
    {
      std::ofstream hosts(Root() / "etc" / "hosts.hfaxd");
      for (const std::string& line : options.clients) hosts << line << "\n";
    }
    GiveToFaxUser();
    std::filesystem::permissions(Root() / "etc" / "hosts.hfaxd",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
  ~HylafaxSpool() { Stop(); }
  HylafaxSpool(const HylafaxSpool&) = delete;
  HylafaxSpool& operator=(const HylafaxSpool&) = delete;

  const std::filesystem::path& Root() const { return folder_.Path(); }
  const std::string& Device() const { return device_; }
  const std::string& DeviceId() const { return deviceId_; }
  int Port() const { return port_; }

  // hfaxd on loopback (the same port again when started again); false when
  // it does not take connections.
  bool StartHfaxd() {
    if (port_ == 0) port_ = FreePort();
    // -l before -i: after it, hfaxd would listen on every address.
    hfaxd_ = Run("hfaxd", {kHfaxd, "-d", "-q", Root().string(), "-l", "127.0.0.1", "-i", std::to_string(port_)});
    return support::Eventually([&] { return Accepts(); }, std::chrono::seconds(20));
  }
  // faxq, once its FIFO is there.
  bool StartFaxq() {
    std::filesystem::remove(Root() / "FIFO");
    faxq_ = Run("faxq", {kFaxq, "-D", "-q", Root().string()});
    return support::Eventually([&] { return std::filesystem::exists(Root() / "FIFO"); }, std::chrono::seconds(60));
  }
  // faxgetty on each modem, once it has set it up (-p: it keeps its
  // priority beside the other tests).
  bool StartFaxgetty() {
    faxgetty_.clear();
    for (std::size_t m = 0; m < devices_.size(); ++m)
      faxgetty_.push_back(Run(m == 0 ? "faxgetty" : "faxgetty" + std::to_string(m + 1),
                              {kFaxGetty, "-p", "-q", Root().string(), devices_[m]}));
    const bool idle = support::Eventually([&] {
      return std::all_of(ids_.begin(), ids_.end(), [&](const std::string& id) { return Status(id).rfind("Running and idle", 0) == 0; });
    }, std::chrono::seconds(120));
    // faxq runs its scheduler a second after the modems say they are ready;
    // a job submitted in the second after that run was seen left ready
    // beside idle modems until the next message on faxq's FIFO (faxq 6.0.7,
    // in its system calls). The tests' jobs come once that is past.
    if (idle) std::this_thread::sleep_for(kSchedulerSettles);
    return idle;
  }
  // Without faxgetty, faxq learns of its modem from faxmodem; capabilities
  // as faxmodem takes them.
  int AnnounceModem(const std::string& capabilities) const {
    support::PeerProcess faxmodem({kFaxModem, "-q", Root().string(), "-c", capabilities, deviceId_},
                                  OutputOf("faxmodem"));
    return faxmodem.Wait(30);
  }
  // Whichever of the servers run, stopped; the spool stays.
  void Stop() {
    faxgetty_.clear();
    hfaxd_.reset();
    faxq_.reset();
  }

  // Everything in the spool to the fax user, as the servers keep it; false
  // when there is none.
  bool GiveToFaxUser() const {
    const passwd* user = getpwnam("uucp");
    if (user == nullptr) return false;
    bool given = lchown(Root().c_str(), user->pw_uid, user->pw_gid) == 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(Root()))
      given = lchown(e.path().c_str(), user->pw_uid, user->pw_gid) == 0 && given;
    return given;
  }
  // A job for faxq as its client-server side would queue it: the TIFF
  // document (under docq/) to number.
  void Queue(const std::string& document, int pages) const {
    std::ofstream(Root() / "sendq" / "q1")
        << "jobid:1\ngroupid:1\nstate:2\ntts:0\nkilltime:" << time(nullptr) + 3600 << "\nnumber:5550100\n"
        << "external:5550100\nclient:localhost\nowner:root\nsender:Modem test\nmailaddr:root@localhost\n"
        << "modem:any\nnotify:none\npagechop:none\ntotpages:" << pages << "\nmaxdials:1\nmaxtries:1\n"
        << "resolution:196\npagewidth:215\npagelength:297\ntiff:0::" << document << "\n";
  }
  // A job's queue file (sendq/qN or doneq/qN).
  std::string JobFile(int job) const {
    for (const char* queue : {"sendq", "doneq"}) {
      const std::string text = Text(Root() / queue / ("q" + std::to_string(job)));
      if (!text.empty()) return text;
    }
    return {};
  }
  // What the modem's server says it does now, e.g. "Running and idle".
  std::string Status() const { return Status(deviceId_); }
  std::string Status(const std::string& deviceId) const { return Text(Root() / "status" / deviceId); }
  // The xferfaxlog records of kind ("RECV", "SEND"), fields unquoted.
  std::vector<std::vector<std::string>> Transfers(const std::string& kind) const {
    std::vector<std::vector<std::string>> found;
    std::istringstream in(Text(Root() / "log" / "xferfaxlog"));
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> fields;
      std::istringstream record(line);
      for (std::string field; std::getline(record, field, '\t');) {
        if (field.size() >= 2 && field.front() == '"' && field.back() == '"') field = field.substr(1, field.size() - 2);
        fields.push_back(field);
      }
      if (fields.size() > 13 && fields[1] == kind) found.push_back(std::move(fields));
    }
    return found;
  }
  // The first such record; empty while none.
  std::vector<std::string> Transfer(const std::string& kind) const {
    std::vector<std::vector<std::string>> all = Transfers(kind);
    return all.empty() ? std::vector<std::string>{} : all.front();
  }
  // The servers' output, session logs and finished jobs, for a test that fails.
  std::string Logs() const {
    std::string logs = deviceId_.empty() ? "" : "status: " + Status() + "\n";
    for (const char* name : {"hfaxd", "faxq", "faxgetty", "faxgetty2", "faxmodem"})
      logs += Text(OutputOf(name)) + Text(OutputOf(name).string() + ".err");
    for (const char* sub : {"log", "doneq", "sendq"})
      for (const auto& e : std::filesystem::directory_iterator(Root() / sub))
        if (e.path().filename() != "seqf") logs += "== " + std::string(sub) + "/" + e.path().filename().string() + "\n" + Text(e.path());
    return logs;
  }
  static std::string Text(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return {};
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path OutputOf(const std::string& name) const { return output_.Path() / (name + ".out"); }
  std::unique_ptr<support::PeerProcess> Run(const std::string& name, std::vector<std::string> args) const {
    return std::make_unique<support::PeerProcess>(std::move(args), OutputOf(name));
  }
  static int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
  }
  bool Accepts() const {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool accepted = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return accepted;
  }

  support::TempFolder folder_{"hylafax_spool"};
  support::TempFolder output_{"hylafax_out"};
  std::string device_, deviceId_;  // the first modem
  std::vector<std::string> devices_, ids_;
  int port_ = 0;
  std::unique_ptr<support::PeerProcess> hfaxd_, faxq_;
  std::vector<std::unique_ptr<support::PeerProcess>> faxgetty_;
};

}  // namespace cas_test
