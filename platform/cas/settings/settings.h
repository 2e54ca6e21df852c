#pragma once
// The driver's settings: a text file of "key = value" lines in the driver's
// directory (the format is described in README.md next to this file).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cas {

// How a remote station behaves when the line dials it.
enum class StationBehaviour { kAnswers, kBusy, kNoAnswer, kBadNumber, kFailsAtPage };

struct RemoteStation {
  std::string number;  // digits only; matches a dialled number that ends with them
  StationBehaviour behaviour = StationBehaviour::kAnswers;
  std::string ident;   // the identification it answers with (at most 20 characters)
  int failPage = 0;    // kFailsAtPage: the line drops during this page (1 = the first)
};

// A station of the simulated exchange that calls in every day at a time,
// for trying reception out.
struct ScheduledCall {
  int minuteOfDay = 0;            // hour * 60 + minute, by the machine's clock
  std::filesystem::path document; // a text or PCX file on the host
  std::string ident = "REMOTE FAX";
};

// The kind of line `line =` names, and what the kind needs to be found.
// kUnknown: `line =` names no line this driver knows (a misspelt kind, a
// setting of a newer version); never the simulated exchange in its place.
enum class LineKind { kSimulated, kModem, kHylafax, kUnknown };
inline constexpr int kHylafaxPort = 4559;
struct LineSetting {
  LineKind kind = LineKind::kSimulated;  // the simulated exchange of the stations below
  std::string device;                    // kModem: the serial device of a Class 1 fax modem;
                                         // kHylafax: the fax server's host;
                                         // kUnknown: the value as CAS.INI has it
  int port = kHylafaxPort;               // kHylafax: the fax server's port
};

// The office fax server (line = hylafax HOST[:PORT]).
struct HylafaxSettings {
  std::string user;          // the login; empty: the workstation's user
  std::string passwordFile;  // host path of a file of the password alone (mode 0600); empty: none
  std::string modem = "any";  // the server's modem or modem class for sends
  int connectSeconds = 10;   // the longest wait for the server, each step of a session
  int pollSeconds = 5;       // how often the server's queues are looked at
  // Received faxes taken: {"all"}, or those of these modems; empty: none.
  std::vector<std::string> receive;
};

// The bounds of a document `rixo send` and `rixo call-in` turn into pages.
inline constexpr int kDefaultSendPages = 500;
inline constexpr int kDefaultPageSeconds = 30;
inline constexpr int kDefaultRendererMegabytes = 1024;

struct DriverSettings {
  // Empty unless set: the programs take the driver's over their own.
  std::string senderName;
  std::string faxIdentification;
  std::string deviceName = "CAS FAX LINE";
  std::string queueDirectory = "C:\\CAS\\QUEUE\\";  // DOS path, ends in a backslash
  int linesPerPage = 60;      // text documents
  int sendPages = kDefaultSendPages;                  // pages of one send, all its files together
  int pageSeconds = kDefaultPageSeconds;              // a page of PDF or PostScript may take to render
  int rendererMegabytes = kDefaultRendererMegabytes;  // the PDF or PostScript renderer's memory
  bool keepSendPages = false;  // what rixo send wrote for a fax stays after the fax is done
  int lineSpeed = 9600;       // bits per second, for the connect time
  int dialRetries = 2;        // a busy number is dialled again this often
  int tries = 3;              // calls made for a send that meets busy, no answer or a dropped line
  int retryMinutes = 5;       // between those calls
  double timeScale = 1.0;     // the timed engine's line seconds per real second
  int lingerSeconds = 30;     // a finished event stays the current one this long
  int queueLimit = 500;       // log and receive queue: oldest events beyond this go
  std::string fontFile;        // text pages' font; empty: the machine's monospaced font
  std::string scanner = "test";  // the SANE device of the feeder; "none" for none, empty for SANE's first
  bool ecm = true;             // error correction offered (both ends of the simulated line)
  std::string lineType = "direct";  // the simulated line's impairments (line_model.h names them)
  std::optional<double> lineNoise;  // dBm0 of noise on it, over the line type's own
  // The line the calls go out on (line =); lines/line_factory.h makes it.
  LineSetting line;
  int serialSpeed = 115200;
  std::string modemInit = "ATZ";
  int answerRings = 0;         // rings before the modem answers; 0 never
  std::string dialPrefix;      // put before every number dialled on the modem
  HylafaxSettings hylafax;
  std::string inboxDirectory;  // host folder for received faxes; empty: the host's default
  // Mail: every received fax mailed to these addresses; the sendmail
  // program the workstation's mails go through, their From address (empty:
  // what sendmail gives them) and the minutes before a mail sendmail did
  // not take is tried again.
  std::vector<std::string> mailReceivedTo;
  std::string sendmail = "/usr/sbin/sendmail";
  std::string mailFrom;
  int mailRetryMinutes = 10;
  std::vector<ScheduledCall> callsIn;
  std::vector<RemoteStation> stations;
  RemoteStation otherStations{"", StationBehaviour::kAnswers, "REMOTE FAX", 0};
};

struct SettingsLoad {
  DriverSettings settings;
  std::string message;  // empty, or one message naming the file and what was wrong
};

// Reads the settings file; one that is missing is created with the defaults
// and comments (unless create is false: then the defaults are read as if it
// had been). Lines that make no sense keep their defaults and are named in
// the message.
SettingsLoad LoadSettings(const std::filesystem::path& file, bool create = true);
SettingsLoad ParseSettings(std::string_view text, std::string_view fileName);
std::string DefaultSettingsText();

// One mail address as a setting holds it: local@domain, nothing more (no
// name, no angle brackets, blanks, commas or control characters, and no
// '-' first, so that it can never be taken for a program's option).
bool PlainMailAddress(std::string_view text);

// The station a dial string reaches: the one whose number the dialled digits
// end with, the longest such number first; otherStations when none matches.
const RemoteStation& StationFor(const DriverSettings& settings, std::string_view dialString);

}  // namespace cas
