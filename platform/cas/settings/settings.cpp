/*
 * Reads "key = value" text into DriverSettings. ParseSettings starts from the defaults and hands
 * each line to ApplyLine, which looks up the key's Setter in one table; the setter checks the
 * value and stores it, or returns a reason and leaves the setting as it was. The reasons are
 * joined into one message, so a bad line costs no other line its effect. LoadSettings takes the
 * text from disk or from DefaultSettingsText. StationFor later picks from the stations these lines
 * collected, comparing digits only.
 */
#include "platform/cas/settings/settings.h"
#include "platform/text/trim.h"
#include "platform/text/upper_case.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

namespace cas {

namespace {

// Dashes, pauses and dial modifiers drop out, so "9,555-1234" becomes "95551234". Station numbers
// and dial strings both pass through here, which makes them comparable.
std::string Digits(std::string_view text) {
  std::string out;
  for (char c : text)
    if (std::isdigit(static_cast<unsigned char>(c))) out.push_back(c);
  return out;
}

// An empty result means the value was taken; otherwise it says why not.
using Setter = std::function<std::string(const std::string& value, DriverSettings& s)>;

// Builds a setter for one text field; the member pointer is captured, so the same code serves
// every such key. The limit counts bytes, and an empty value is accepted.
Setter Text(std::string DriverSettings::*field, std::size_t max) {
  return [field, max](const std::string& value, DriverSettings& s) -> std::string {
    if (value.size() > max) return "longer than " + std::to_string(max) + " characters";
    s.*field = value;
    return "";
  };
}

Setter Number(int DriverSettings::*field, int low, int high) {
  return [field, low, high](const std::string& value, DriverSettings& s) -> std::string {
    int n = 0;
    // The end pointer must reach the end of the value, which refuses "60x". A leading plus sign is
    // refused as well, and a number too big for int comes back as an error in ec.
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (ec != std::errc() || end != value.data() + value.size() || n < low || n > high)
      return "not a number from " + std::to_string(low) + " to " + std::to_string(high);
    s.*field = n;
    return "";
  };
}

// A number of a part of the settings.
template <typename Part>
Setter Number(Part DriverSettings::*part, int Part::*field, int low, int high) {
  // Two member pointers in turn reach a field of a nested struct: hylafax and then pollSeconds
  // write s.hylafax.pollSeconds. Parsing and range check are those of the plain Number.
  return [part, field, low, high](const std::string& value, DriverSettings& s) -> std::string {
    int n = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (ec != std::errc() || end != value.data() + value.size() || n < low || n > high)
      return "not a number from " + std::to_string(low) + " to " + std::to_string(high);
    (s.*part).*field = n;
    return "";
  };
}

std::string SetTimeScale(const std::string& value, DriverSettings& s) {
  std::istringstream in(value);
  double scale = 0;
  char rest = 0;
  // The second read has to fail: in "1.5x" it finds the x and the value is refused. The limits are
  // compared only once a number has been read.
  if (!(in >> scale) || (in >> rest) || scale < 0.01 || scale > 10000) return "not a number from 0.01 to 10000";
  s.timeScale = scale;
  return "";
}

// HOST, HOST:PORT or [IPV6]:PORT.
std::optional<LineSetting> ServerAddress(const std::string& text) {
  // The port starts as the default and is overwritten only when the text names one.
  LineSetting server{LineKind::kHylafax, "", kHylafaxPort};
  std::string port;
  // An IPv6 address has colons of its own, so brackets mark where it ends: "[::1]:4559" gives host
  // "::1" and port "4559".
  if (!text.empty() && text[0] == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string::npos) return std::nullopt;
    server.device = text.substr(1, close - 1);
    if (close + 1 < text.size()) {
      if (text[close + 1] != ':') return std::nullopt;
      port = text.substr(close + 2);
    }
  } else {
    // Without brackets the first colon ends the host. A bare "::1" therefore has an empty host and
    // is refused below.
    const std::size_t colon = text.find(':');
    server.device = text.substr(0, colon);
    if (colon != std::string::npos) port = text.substr(colon + 1);
  }
  // Forms such as user@host or host/path are refused here, since only a plain host name or address
  // may stand before the port.
  if (server.device.empty() || server.device.size() > 253 ||
      server.device.find_first_of(" \t/\\@") != std::string::npos)
    return std::nullopt;
  // "host:" with nothing after the colon is refused and does not fall back to the default port.
  if (text.find(':') != std::string::npos && text[0] != '[' && port.empty()) return std::nullopt;
  if (!port.empty()) {
    // The number is written straight into server.port; on failure the whole server is dropped, so
    // a half-read port never gets out. 70000 fits an int but fails the range.
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), server.port);
    if (ec != std::errc() || end != port.data() + port.size() || server.port < 1 || server.port > 65535)
      return std::nullopt;
  }
  return server;
}

// A line the driver does not know is kept as such: the line factory says
// at boot that it cannot be used, and no fax goes out on another.
std::string SetLine(const std::string& value, DriverSettings& s) {
  if (text::LowerCase(value) == "simulated") {
    // Assigning an empty LineSetting also clears the device and port an earlier line entry may
    // have left.
    s.line = {};
    return "";
  }
  const auto space = value.find_first_of(" \t");
  // A value without a blank has no kind, so "modem" alone, lacking its device, ends as an unknown
  // line.
  const std::string kind = space == std::string::npos ? "" : text::LowerCase(value.substr(0, space));
  const std::string rest = space == std::string::npos ? "" : text::Trim(value.substr(space));
  if (kind == "modem" && !rest.empty()) {
    s.line = {LineKind::kModem, rest};
    return "";
  }
  const std::optional<LineSetting> server = kind == "hylafax" ? ServerAddress(rest) : std::nullopt;
  // An address ServerAddress refuses is stored as kUnknown with the whole value as its device. The
  // empty result still means taken, so ParseSettings reports nothing for it.
  s.line = server ? *server : LineSetting{LineKind::kUnknown, value};
  return "";
}

// A login name as the server's hosts.hfaxd matches it: no blanks, no
// control characters, nothing the command line could take for more.
std::string SetHylafaxUser(const std::string& value, DriverSettings& s) {
  // The bytes are compared as unsigned, so everything from DEL upwards is refused, non-ASCII
  // letters included.
  if (value.empty() || value.size() > 64 ||
      std::any_of(value.begin(), value.end(), [](unsigned char c) { return c <= ' ' || c >= 0x7F || c == '"'; }))
    return "is not a login name of up to 64 characters (no blanks)";
  s.hylafax.user = value;
  return "";
}

std::string SetHylafaxPasswordFile(const std::string& value, DriverSettings& s) {
  // An empty value is allowed and clears the file. Only the form of the path is checked; the file
  // is not opened here.
  if (!value.empty() && value[0] != '/') return "needs the absolute path of a file";
  s.hylafax.passwordFile = value;
  return "";
}

// A modem or modem class of the server: a device name (ttyS0, pts_3) or
// a ModemGroup's name.
bool ModemName(const std::string& word) {
  // The unsigned char parameter matters: isalnum is undefined for the negative values a plain char
  // can hold.
  return !word.empty() && word.size() <= 64 && std::all_of(word.begin(), word.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == '/';
  });
}

std::string SetHylafaxModem(const std::string& value, DriverSettings& s) {
  // The word any needs no special case, because it passes ModemName like a modem's name. It is
  // stored in the case it was typed in.
  if (!ModemName(value)) return "is not any, or a modem or modem class of the fax server";
  s.hylafax.modem = value;
  return "";
}

std::string SetHylafaxReceive(const std::string& value, DriverSettings& s) {
  std::istringstream in(value);
  std::vector<std::string> modems;
  for (std::string word; in >> word;) modems.push_back(word);
  // The two keywords stand for the whole list and may not be mixed with names: "ttyS0 ttyS1" is
  // taken, "ttyS0 all" is refused.
  const auto keyword = [](const std::string& w) { return text::LowerCase(w) == "all" || text::LowerCase(w) == "none"; };
  const bool word = modems.size() == 1 && keyword(modems[0]);
  if (modems.empty() || (!word && !std::all_of(modems.begin(), modems.end(), [&](const std::string& w) {
                          return ModemName(w) && !keyword(w);
                        })))
    return "is not all, none, or the fax server's modems that take this workstation's faxes";
  // None is stored as an empty list and all as the single entry "all" in lower case, whatever case
  // was typed. Modem names keep their case.
  if (word) modems = text::LowerCase(modems[0]) == "all" ? std::vector<std::string>{"all"} : std::vector<std::string>{};
  // The list is replaced, not extended, so the last hylafax-receive line wins.
  s.hylafax.receive = std::move(modems);
  return "";
}

Setter YesNo(bool DriverSettings::*field) {
  return [field](const std::string& value, DriverSettings& s) -> std::string {
    // Only the two full words count, in either case; on, true or 1 are refused and leave the field
    // alone.
    const std::string word = text::LowerCase(value);
    if (word != "yes" && word != "no") return "is not yes or no";
    s.*field = word == "yes";
    return "";
  };
}

std::string SetLineType(const std::string& value, DriverSettings& s) {
  static const char* const kTypes[] = {"direct", "local", "long-distance", "poor"};
  const std::string word = text::LowerCase(value);
  if (std::find(std::begin(kTypes), std::end(kTypes), word) == std::end(kTypes))
    return "is not direct, local, long-distance or poor";
  // The lower-case word is stored, so users of lineType need to compare only the four spellings
  // above.
  s.lineType = word;
  return "";
}

std::string SetLineNoise(const std::string& value, DriverSettings& s) {
  std::istringstream in(value);
  double level = 0;
  char rest = 0;
  // The word is tested before the number is read, since reading it as a number would fail. It
  // empties the optional, which is different from a level of 0, a value the range refuses.
  if (text::LowerCase(value) == "none") {
    s.lineNoise.reset();
    return "";
  }
  if (!(in >> level) || (in >> rest) || level < -90 || level > -10) return "not none or a level from -90 to -10 (dBm0)";
  s.lineNoise = level;
  return "";
}

std::string SetSerialSpeed(const std::string& value, DriverSettings& s) {
  static const int kSpeeds[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400};
  int n = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  // Being a number is not enough, it must be in the list: 14400 is refused although it lies
  // between two accepted speeds.
  if (ec != std::errc() || end != value.data() + value.size() ||
      std::find(std::begin(kSpeeds), std::end(kSpeeds), n) == std::end(kSpeeds))
    return "not a serial speed (2400, 4800, 9600, 19200, 38400, 57600, 115200 or 230400)";
  s.serialSpeed = n;
  return "";
}

std::string SetDialPrefix(const std::string& value, DriverSettings& s) {
  // An empty value passes both tests and removes the prefix. Blanks are not in the set, so "9 ,"
  // is refused.
  if (value.size() > 20 || value.find_first_not_of("0123456789*#,WwPpTt!@") != std::string::npos)
    return "is not up to 20 dial characters (digits * # , W P T ! @)";
  s.dialPrefix = value;
  return "";
}

std::string SetModemInit(const std::string& value, DriverSettings& s) {
  // The upper-case copy serves only the test for AT; the command is stored as typed. Refusing
  // control characters keeps a carriage return out, which would end the command line early.
  std::string upper = text::UpperCase(value);
  if (upper.rfind("AT", 0) != 0 || value.size() > 60 ||
      std::any_of(value.begin(), value.end(), [](unsigned char c) { return c < 0x20 || c > 0x7E; }))
    return "is not one AT command line of up to 60 characters";
  s.modemInit = value;
  return "";
}

bool IsDosDirectory(std::string_view path) {
  // The length is tested first so that the three indexed characters exist. "C:\" alone is enough,
  // a relative path or one without a drive is not.
  if (path.size() < 3 || !std::isalpha(static_cast<unsigned char>(path[0])) || path[1] != ':' || path[2] != '\\')
    return false;
  return std::none_of(path.begin(), path.end(), [](char c) { return c == '/' || c == '*' || c == '?'; });
}

std::string SetQueueDirectory(const std::string& value, DriverSettings& s) {
  std::string path = text::UpperCase(value);
  // The stored path always ends in a backslash: "c:\cas\queue" becomes "C:\CAS\QUEUE\". An empty
  // value is left empty here, so that it fails the next test.
  if (!path.empty() && path.back() != '\\') path.push_back('\\');
  if (!IsDosDirectory(path)) return "not a DOS directory such as C:\\CAS\\QUEUE\\";
  // Measured after the backslash was added, so a path of 67 characters typed without one is too
  // long.
  if (path.size() > 67) return "longer than 67 characters";
  s.queueDirectory = path;
  return "";
}

// A host folder, not a DOS one: received faxes leave the PC here.
std::string SetInboxDirectory(const std::string& value, DriverSettings& s) {
  // A leading slash tells a host path from a DOS path. Whether the folder exists is not checked
  // here.
  if (value.empty() || value[0] != '/') return "not a host folder such as /home/me/Faxes";
  s.inboxDirectory = value;
  return "";
}

// "HH:MM FILE [IDENT]": FILE a host path without blanks.
std::string AddCallIn(const std::string& value, DriverSettings& s) {
  std::istringstream in(value);
  std::string time, file;
  in >> time >> file;
  std::string ident;
  // The rest of the line is the identification, inner blanks included, so "09:00
  // /home/me/letter.txt BRANCH OFFICE" gives "BRANCH OFFICE". With nothing left it stays empty.
  std::getline(in >> std::ws, ident);
  int hour = -1, minute = -1;
  const auto colon = time.find(':');
  // The missing colon is tested first because the later tests use its position. The last test
  // wants two characters after the colon: "9:05" passes, "09:5" does not.
  if (colon == std::string::npos || std::from_chars(time.data(), time.data() + colon, hour).ec != std::errc() ||
      std::from_chars(time.data() + colon + 1, time.data() + time.size(), minute).ec != std::errc() || hour < 0 ||
      hour > 23 || minute < 0 || minute > 59 || time.size() - colon != 3)
    return "needs a time HH:MM first";
  if (file.empty() || file[0] != '/') return "needs the host path of a text or PCX file after the time";
  if (ident.size() > 20) return "identification longer than 20 characters";
  ScheduledCall call;
  // Minutes since midnight, so 09:30 becomes 570 and the largest value is 1439.
  call.minuteOfDay = hour * 60 + minute;
  call.document = file;
  // Without an identification the call keeps the one ScheduledCall starts with.
  if (!ident.empty()) call.ident = ident;
  // Each calls-in line adds a call, and earlier ones stay.
  s.callsIn.push_back(call);
  return "";
}

// "answers IDENT", "busy", "no-answer", "bad-number" or "fails-at-page N".
std::string ParseBehaviour(std::string_view text, RemoteStation& station) {
  const std::string spec = text::Trim(text);
  const auto space = spec.find_first_of(" \t");
  const std::string word = text::LowerCase(spec.substr(0, space));
  const std::string rest = space == std::string::npos ? "" : text::Trim(spec.substr(space));
  // Both fields are cleared first, so a behaviour without them leaves an empty identification and
  // page 0.
  station.ident.clear();
  station.failPage = 0;
  if (word == "answers") {
    if (rest.empty()) return "answers needs the station's identification";
    if (rest.size() > 20) return "identification longer than 20 characters";
    station.behaviour = StationBehaviour::kAnswers;
    station.ident = rest;
    return "";
  }
  if (word == "fails-at-page") {
    int page = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), page);
    // Pages count from 1, which leaves 0 free to mean no failing page.
    if (ec != std::errc() || end != rest.data() + rest.size() || page < 1) return "fails-at-page needs a page number";
    station.behaviour = StationBehaviour::kFailsAtPage;
    // The rest of the line is used up by the page number, so the station gets a fixed
    // identification.
    station.ident = "REMOTE FAX";
    station.failPage = page;
    return "";
  }
  static const std::map<std::string, StationBehaviour> kPlain{{"busy", StationBehaviour::kBusy},
                                                              {"no-answer", StationBehaviour::kNoAnswer},
                                                              {"bad-number", StationBehaviour::kBadNumber}};
  const auto it = kPlain.find(word);
  // These words stand alone: "busy 3" is refused just like an unknown word.
  if (it == kPlain.end() || !rest.empty())
    return "behaviour is not answers, busy, no-answer, bad-number or fails-at-page";
  station.behaviour = it->second;
  return "";
}

std::string AddStation(const std::string& value, DriverSettings& s) {
  const auto space = value.find_first_of(" \t");
  const std::string number = value.substr(0, space);
  // Dashes are allowed for reading but at least one digit is required, so "---" is refused.
  // Without that, an empty number would match the end of every dialled one in StationFor.
  if (number.empty() || Digits(number).empty() ||
      !std::all_of(number.begin(), number.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '-'; }))
    return "station needs a number of digits first";
  RemoteStation station;
  // "555-1234" is stored as "5551234", the form StationFor compares.
  station.number = Digits(number);
  if (std::string why = ParseBehaviour(space == std::string::npos ? "" : value.substr(space), station); !why.empty())
    return why;
  // A repeated number is added again, not replaced; StationFor then takes the first of the two.
  s.stations.push_back(station);
  return "";
}

std::string SetOtherStations(const std::string& value, DriverSettings& s) {
  RemoteStation station;
  if (std::string why = ParseBehaviour(value, station); !why.empty()) return why;
  // This station has no number of its own. StationFor returns it when none of the listed ones
  // matches, and a later line replaces it.
  s.otherStations = station;
  return "";
}

std::string AddMailReceivedTo(const std::string& value, DriverSettings& s) {
  if (!PlainMailAddress(value)) return "needs one mail address (name@example.com)";
  // Each line adds one address, so several recipients need several lines; a comma-separated list
  // fails the check above.
  s.mailReceivedTo.push_back(value);
  return "";
}

std::string SetMailFrom(const std::string& value, DriverSettings& s) {
  // Unlike a recipient, the sender may be empty, which clears it.
  if (!value.empty() && !PlainMailAddress(value)) return "needs one mail address (name@example.com)";
  s.mailFrom = value;
  return "";
}

std::string SetSendmail(const std::string& value, DriverSettings& s) {
  if (value.empty() || value[0] != '/') return "needs the absolute path of a program";
  s.sendmail = value;
  return "";
}

// The table is built at the first call and then shared unchanged. Its keys must be in lower case,
// because ApplyLine lowers the typed key before the lookup. A new setting needs an entry here to
// be recognised.
const std::map<std::string, Setter>& Setters() {
  static const std::map<std::string, Setter> kSetters{
      {"sender-name", Text(&DriverSettings::senderName, 31)},
      {"fax-id", Text(&DriverSettings::faxIdentification, 20)},
      {"device-name", Text(&DriverSettings::deviceName, 106)},
      {"queue-directory", SetQueueDirectory},
      {"lines-per-page", Number(&DriverSettings::linesPerPage, 1, 1000)},
      {"send-pages", Number(&DriverSettings::sendPages, 1, 10000)},
      {"page-seconds", Number(&DriverSettings::pageSeconds, 1, 3600)},
      {"renderer-megabytes", Number(&DriverSettings::rendererMegabytes, 64, 65536)},
      {"line-speed", Number(&DriverSettings::lineSpeed, 300, 33600)},
      {"dial-retries", Number(&DriverSettings::dialRetries, 0, 9)},
      {"tries", Number(&DriverSettings::tries, 1, 99)},
      {"retry-minutes", Number(&DriverSettings::retryMinutes, 0, 1440)},
      {"time-scale", SetTimeScale},
      {"linger-seconds", Number(&DriverSettings::lingerSeconds, 0, 3600)},
      {"queue-limit", Number(&DriverSettings::queueLimit, 1, 10000)},
      {"scanner", Text(&DriverSettings::scanner, 100)},
      {"font", Text(&DriverSettings::fontFile, 1000)},
      {"inbox-directory", SetInboxDirectory},
      {"calls-in", AddCallIn},
      {"station", AddStation},
      {"other-stations", SetOtherStations},
      {"ecm", YesNo(&DriverSettings::ecm)},
      {"keep-send-pages", YesNo(&DriverSettings::keepSendPages)},
      {"line-type", SetLineType},
      {"line-noise", SetLineNoise},
      {"line", SetLine},
      {"serial-speed", SetSerialSpeed},
      {"modem-init", SetModemInit},
      {"answer-rings", Number(&DriverSettings::answerRings, 0, 20)},
      {"dial-prefix", SetDialPrefix},
      {"hylafax-user", SetHylafaxUser},
      {"hylafax-password-file", SetHylafaxPasswordFile},
      {"hylafax-modem", SetHylafaxModem},
      {"hylafax-connect-seconds", Number(&DriverSettings::hylafax, &HylafaxSettings::connectSeconds, 1, 300)},
      {"hylafax-poll-seconds", Number(&DriverSettings::hylafax, &HylafaxSettings::pollSeconds, 1, 600)},
      {"hylafax-receive", SetHylafaxReceive},
      {"mail-received-to", AddMailReceivedTo},
      {"mail-from", SetMailFrom},
      {"sendmail", SetSendmail},
      {"mail-retry-minutes", Number(&DriverSettings::mailRetryMinutes, 1, 1440)},
  };
  return kSetters;
}

// Why a line makes no sense, or empty.
std::string ApplyLine(const std::string& line, DriverSettings& s) {
  // Only the first equals sign divides the line, so a value may contain others.
  const auto eq = line.find('=');
  if (eq == std::string::npos) return "no \"key = value\"";
  const std::string key = text::LowerCase(text::Trim(line.substr(0, eq)));
  const std::string value = text::Trim(line.substr(eq + 1));
  const auto it = Setters().find(key);
  if (it == Setters().end()) return "unknown key \"" + key + "\"";
  const std::string why = it->second(value, s);
  // The key goes in front of the setter's reason, which is why the reasons are worded as sentence
  // ends: "tries not a number from 1 to 99".
  return why.empty() ? "" : key + " " + why;
}

}  // namespace

SettingsLoad ParseSettings(std::string_view text, std::string_view fileName) {
  SettingsLoad load;
  std::vector<std::string> faults;
  std::istringstream in{std::string(text)};
  std::string raw;
  // The number also counts blank and comment lines, so it matches what an editor shows.
  for (int number = 1; std::getline(in, raw); ++number) {
    // getline splits at the line feed alone, so a line ending in CRLF still carries its carriage
    // return when it reaches Trim.
    const std::string line = text::Trim(raw);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (std::string why = ApplyLine(line, load.settings); !why.empty())
      faults.push_back("line " + std::to_string(number) + ": " + why);
  }
  if (!faults.empty()) {
    load.message = std::string(fileName) + ": ";
    // Faults are joined with semicolons into one line, in file order.
    for (std::size_t i = 0; i < faults.size(); ++i) load.message += (i ? "; " : "") + faults[i];
    load.message += " (defaults used there)";
  }
  return load;
}

SettingsLoad LoadSettings(const std::filesystem::path& file, bool create) {
  const std::string name = file.filename().string();
  std::error_code ec;
  // The error_code form does not throw, and a failed check counts as absent. Without create
  // nothing is written, and the built-in text is used.
  if (!std::filesystem::exists(file, ec) && !create) return ParseSettings(DefaultSettingsText(), name);
  if (!std::filesystem::exists(file, ec)) {
    // The first boot works from the file it writes, example stations and all.
    std::ofstream out(file, std::ios::binary);
    out << DefaultSettingsText();
    // The text is parsed from memory, not read back, so the settings hold even when the file
    // cannot be written; then only the message differs.
    SettingsLoad load = ParseSettings(DefaultSettingsText(), name);
    if (!out) load.message = name + ": cannot be created, defaults used";
    return load;
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // An empty file is no read error: inserting no characters marks the text stream as failed, not
  // in. It parses to plain defaults without a message.
  if (!in || in.bad()) {
    SettingsLoad load;
    load.message = name + ": cannot be read, defaults used";
    return load;
  }
  return ParseSettings(text.str(), name);
}

// This text is both the file written at first boot and the settings used without a file, so its
// active lines must pass the setters above. It is not merged into an existing file: a line left
// out there falls back to DriverSettings' own default. The line ends are CRLF, and the binary
// stream writes them unchanged.
std::string DefaultSettingsText() {
  return "# Settings of the CAS fax driver. One \"key = value\" a line; lines that start\r\n"
         "# with # are comments. A line that makes no sense is named at boot and its\r\n"
         "# default is used.\r\n"
         "\r\n"
         "# What the driver reports to the programs (function 0Eh). A sender name or\r\n"
         "# fax identification set here replaces the one typed in the programs at\r\n"
         "# their every start; unset, theirs stands.\r\n"
         "# sender-name = FAX USER\r\n"
         "# fax-id = FAX WORKSTATION\r\n"
         "device-name = CAS FAX LINE\r\n"
         "queue-directory = C:\\CAS\\QUEUE\\\r\n"
         "\r\n"
         "# The line: text pages, speed in bits per second, redials of a busy number,\r\n"
         "# line seconds per real second, how long a finished event stays current,\r\n"
         "# and how many events the log and receive queues keep.\r\n"
         "lines-per-page = 60\r\n"
         "line-speed = 9600\r\n"
         "dial-retries = 2\r\n"
         "time-scale = 1\r\n"
         "linger-seconds = 30\r\n"
         "queue-limit = 500\r\n"
         "\r\n"
         "# What rixo send and rixo call-in take from their documents: pages in all\r\n"
         "# (a longer send is refused), seconds a PDF or PostScript page may take to\r\n"
         "# render, and the memory the renderer may use, in megabytes.\r\n"
         "send-pages = 500\r\n"
         "page-seconds = 30\r\n"
         "renderer-megabytes = 1024\r\n"
         "\r\n"
         "# The pages and page list rixo send writes for a fax are removed once its\r\n"
         "# event has ended for good; yes keeps them.\r\n"
         "keep-send-pages = no\r\n"
         "\r\n"
         "# A send that finds the number busy, gets no answer or loses the line is\r\n"
         "# tried again: tries calls in all, retry-minutes apart, each going on from\r\n"
         "# the first page the remote station has not confirmed.\r\n"
         "tries = 3\r\n"
         "retry-minutes = 5\r\n"
         "\r\n"
         "# Error correction (ECM): yes or no. The simulated line's faults: a line\r\n"
         "# type (direct, local, long-distance or poor) and noise on it in dBm0\r\n"
         "# (none, or -90 to -10).\r\n"
         "ecm = yes\r\n"
         "line-type = direct\r\n"
         "line-noise = none\r\n"
         "\r\n"
         "# The fax line: simulated, or modem DEVICE for a Class 1 fax modem on a serial\r\n"
         "# port (the user must be allowed to open it: the dialout group). Its serial\r\n"
         "# speed, the command that sets it up, the rings before it answers (0 never)\r\n"
         "# and what is dialled before every number (9, for a line out of an exchange).\r\n"
         "line = simulated\r\n"
         "# line = modem /dev/ttyACM0\r\n"
         "# line = hylafax faxserver.example.com\r\n"
         "serial-speed = 115200\r\n"
         "modem-init = ATZ\r\n"
         "answer-rings = 0\r\n"
         "# dial-prefix = 9,\r\n"
         "\r\n"
         "# An office HylaFAX server as the line (line = hylafax HOST[:PORT], port\r\n"
         "# 4559 unless given): the login (the workstation's user unless set), a file\r\n"
         "# that holds its password alone (mode 0600), the server's modem or class\r\n"
         "# for sends, seconds to wait for the server, how often its queues are\r\n"
         "# looked at, and which received faxes this workstation takes: all, none,\r\n"
         "# or the server's modems that take its faxes.\r\n"
         "# hylafax-user = desk1\r\n"
         "# hylafax-password-file = /home/me/.config/rixo/hylafax-password\r\n"
         "# hylafax-modem = any\r\n"
         "# hylafax-connect-seconds = 10\r\n"
         "# hylafax-poll-seconds = 5\r\n"
         "# hylafax-receive = none\r\n"
         "\r\n"
         "# The document feeder of scan tasks: a SANE device name (as scanimage -L\r\n"
         "# lists them), empty for the first device SANE finds, none for none. Without\r\n"
         "# a device the driver draws the page itself.\r\n"
         "scanner = test\r\n"
         "\r\n"
         "# The font text pages are set in, a file on this machine; without the line\r\n"
         "# the monospaced font fontconfig finds. The device's dot font stands in\r\n"
         "# when the font cannot be loaded.\r\n"
         "# font = /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf\r\n"
         "\r\n"
         "# The host folder where every received fax is also kept as a TIFF and a\r\n"
         "# PDF file; without the line the user's data folder's rixo/Inbox.\r\n"
         "# inbox-directory = /home/me/Faxes\r\n"
         "# Every received fax mailed on, its PDF attached (the line may be given for\r\n"
         "# more addresses), through the system's sendmail program; the From of the\r\n"
         "# workstation's mails, and the minutes before a mail sendmail did not take\r\n"
         "# is tried again.\r\n"
         "# mail-received-to = me@example.com\r\n"
         "# sendmail = /usr/sbin/sendmail\r\n"
         "# mail-from = fax@example.com\r\n"
         "# mail-retry-minutes = 10\r\n"
         "# A station that calls in every day at a time, with a text or PCX file:\r\n"
         "# calls-in = 09:00 /home/me/letter.txt BRANCH OFFICE\r\n"
         "\r\n"
         "# Remote stations: station = NUMBER BEHAVIOUR, where BEHAVIOUR is one of\r\n"
         "#   answers IDENT | busy | no-answer | bad-number | fails-at-page N\r\n"
         "# A dialled number reaches the station whose number it ends with.\r\n"
         "station = 555 busy\r\n"
         "station = 666 no-answer\r\n"
         "station = 999 bad-number\r\n"
         "other-stations = answers REMOTE FAX\r\n";
}

bool PlainMailAddress(std::string_view text) {
  const std::size_t at = text.find('@');
  // There must be exactly one @ with something on both sides: "me@", "@example.com" and "a@b@c"
  // are refused.
  if (at == std::string_view::npos || at == 0 || at + 1 >= text.size() || text.find('@', at + 1) != std::string_view::npos)
    return false;
  // A leading dash could be read as an option where an address is passed as a program argument.
  if (text.front() == '-' || text.size() > 254) return false;
  return std::none_of(text.begin(), text.end(), [](char c) {
    // Blanks, commas and angle brackets are refused, so neither a list nor the form "Name
    // <address>" passes. The cast keeps bytes above 127 from counting as control characters.
    return static_cast<unsigned char>(c) <= ' ' || c == 127 || std::string_view("<>,;\"()\\[]:").find(c) != std::string_view::npos;
  });
}

// The result refers into settings, so it is valid only while settings lives and its station list
// stays unchanged.
const RemoteStation& StationFor(const DriverSettings& settings, std::string_view dialString) {
  const std::string dialled = Digits(dialString);
  const RemoteStation* best = nullptr;
  for (const RemoteStation& station : settings.stations) {
    const std::string& n = station.number;
    // The length is compared first, because the unsigned subtraction would wrap for a station
    // number longer than the dialled one. Matching the end lets "9,555" reach station 555 through
    // an exchange prefix.
    if (n.size() > dialled.size() || dialled.compare(dialled.size() - n.size(), n.size(), n) != 0) continue;
    // The longest match wins: with stations 555 and 1555, dialling 91555 reaches 1555 in either
    // order. Of equally long ones the first listed stays.
    if (!best || n.size() > best->number.size()) best = &station;
  }
  return best ? *best : settings.otherStations;
}

}  // namespace cas
