// The settings file's lines, and which station a dialled number reaches.
#include <gtest/gtest.h>

#include "platform/cas/settings/settings.h"
#include "tests/support/temp_folder.h"

#include <filesystem>

namespace cas {
namespace {

// One text mixes both comment signs, a key in mixed case, blanks round a value and a line ending
// in CR LF, so the clean-up of lines is tested along with the values.
TEST(SettingsTest, ReadsEveryKey) {
  const SettingsLoad load = ParseSettings(
      "# comment\n"
      "; also a comment\n"
      "  Sender-Name =  A. Sender  \r\n"
      "fax-id = +31 20 555\n"
      "device-name = Board 2\n"
      "queue-directory = d:\\fax\\q\n"
      "lines-per-page = 66\n"
      "line-speed = 14400\n"
      "dial-retries = 0\n"
      "time-scale = 2.5\n"
      "linger-seconds = 5\n"
      "queue-limit = 9\n"
      "station = 020-1234567 answers HQ\n"
      "other-stations = no-answer\n",
      "CAS.INI");
  // An empty message means that no line was complained about.
  EXPECT_EQ(load.message, "");
  const DriverSettings& s = load.settings;
  EXPECT_EQ(s.senderName, "A. Sender");
  EXPECT_EQ(s.faxIdentification, "+31 20 555");
  EXPECT_EQ(s.deviceName, "Board 2");
  // The directory is put in upper case and given a closing backslash.
  EXPECT_EQ(s.queueDirectory, "D:\\FAX\\Q\\");
  EXPECT_EQ(s.linesPerPage, 66);
  EXPECT_EQ(s.lineSpeed, 14400);
  EXPECT_EQ(s.dialRetries, 0);
  EXPECT_DOUBLE_EQ(s.timeScale, 2.5);
  EXPECT_EQ(s.lingerSeconds, 5);
  EXPECT_EQ(s.queueLimit, 9);
  ASSERT_EQ(s.stations.size(), 1u);
  // The hyphen is dropped, so the number can be compared with the digits of a dialled one.
  EXPECT_EQ(s.stations[0].number, "0201234567");
  EXPECT_EQ(s.stations[0].ident, "HQ");
  EXPECT_EQ(s.otherStations.behaviour, StationBehaviour::kNoAnswer);
}

// Runs each bad line by itself, so that one refusal cannot hide another.
TEST(SettingsTest, LinesThatMakeNoSenseKeepTheirDefaults) {
  const DriverSettings defaults;
  // Among them are an unknown key, texts over their length, a directory without a drive or with a
  // wildcard, numbers out of range or with words after them, and stations whose number or
  // behaviour is missing, unknown or followed by too much.
  const char* bad[] = {
      "just words",
      "colour = red",
      "sender-name = a name that is longer than thirty-one characters",
      "fax-id = twenty-one characters xx",
      "queue-directory = FAX\\QUEUE",
      "queue-directory = C:\\A*B\\",
      "lines-per-page = 0",
      "lines-per-page = 60 lines",
      "line-speed = fast",
      "dial-retries = -1",
      "time-scale = 0",
      "station = 555",
      "station = abc busy",
      "station = 555 explodes",
      "station = 555 answers",
      "station = 555 busy now",
      "station = 555 fails-at-page 0",
      "other-stations = answers an identification too long",
  };
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    const SettingsLoad load = ParseSettings(std::string("sender-name = KEPT\n") + line + "\n", "CAS.INI");
    // rfind() with position 0 matches only at the start, so this tests the beginning of the
    // message and leaves its wording free.
    EXPECT_EQ(load.message.rfind("CAS.INI: line 2: ", 0), 0u) << load.message;
    EXPECT_EQ(load.settings.senderName, "KEPT");
    EXPECT_EQ(load.settings.faxIdentification, defaults.faxIdentification);
    EXPECT_EQ(load.settings.queueDirectory, defaults.queueDirectory);
    EXPECT_EQ(load.settings.linesPerPage, defaults.linesPerPage);
    EXPECT_TRUE(load.settings.stations.empty());
    EXPECT_EQ(load.settings.otherStations.ident, defaults.otherStations.ident);
  }
}

// The office fax server's line and its settings; a line that makes no
// sense is one the driver does not know (sends wait), a setting that makes
// none keeps its default.
TEST(SettingsTest, TheFaxServerLineAndItsSettings) {
  struct Case {
    const char* lines;
    LineKind kind;
    // For a good line this is the bare host, without the brackets of an IPv6 address. For an
    // unknown one it is the whole value as written.
    const char* host;
    // 4559 where the line gives no port or a bad one. 65536 is one above the highest port. An IPv6
    // address needs brackets, as its own colons could not be told from the one before a port.
    int port;
  } cases[] = {
      {"line = hylafax fax.example.com", LineKind::kHylafax, "fax.example.com", 4559},
      {"line = HylaFAX 10.0.0.5:4600", LineKind::kHylafax, "10.0.0.5", 4600},
      {"line = hylafax [::1]:4559", LineKind::kHylafax, "::1", 4559},
      {"line = hylafax [fe80::1]", LineKind::kHylafax, "fe80::1", 4559},
      {"line = hylafax", LineKind::kUnknown, "hylafax", 4559},
      {"line = hylafax host:", LineKind::kUnknown, "hylafax host:", 4559},
      {"line = hylafax host:0", LineKind::kUnknown, "hylafax host:0", 4559},
      {"line = hylafax host:65536", LineKind::kUnknown, "hylafax host:65536", 4559},
      {"line = hylafax host:45x", LineKind::kUnknown, "hylafax host:45x", 4559},
      {"line = hylafax ::1", LineKind::kUnknown, "hylafax ::1", 4559},
      {"line = hylafax a b", LineKind::kUnknown, "hylafax a b", 4559},
      {"line = hylafax user@host", LineKind::kUnknown, "hylafax user@host", 4559},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    const SettingsLoad load = ParseSettings(std::string(c.lines) + "\n", "CAS.INI");
    // Even a line of unknown kind gives no message here: the kind alone tells that it was not
    // understood.
    EXPECT_EQ(load.message, "");
    EXPECT_EQ(load.settings.line.kind, c.kind);
    EXPECT_EQ(load.settings.line.device, c.host);
    EXPECT_EQ(load.settings.line.port, c.port);
  }
  const SettingsLoad load = ParseSettings(
      "hylafax-user = desk1\nhylafax-password-file = /home/me/pw\nhylafax-modem = ttyS1\n"
      "hylafax-connect-seconds = 30\nhylafax-poll-seconds = 2\nhylafax-receive = ttyS1 /dev/ttyS2\n",
      "CAS.INI");
  EXPECT_EQ(load.message, "");
  const HylafaxSettings& h = load.settings.hylafax;
  EXPECT_EQ(h.user, "desk1");
  EXPECT_EQ(h.passwordFile, "/home/me/pw");
  EXPECT_EQ(h.modem, "ttyS1");
  EXPECT_EQ(h.connectSeconds, 30);
  EXPECT_EQ(h.pollSeconds, 2);
  EXPECT_EQ(h.receive, (std::vector<std::string>{"ttyS1", "/dev/ttyS2"}));
  // The word is taken in any case and kept in lower case, so later code has one spelling to
  // compare with.
  EXPECT_EQ(ParseSettings("hylafax-receive = ALL\n", "CAS.INI").settings.hylafax.receive,
            std::vector<std::string>{"all"});
  // The later line wins, and none is kept as an empty list, not as a modem of that name.
  EXPECT_TRUE(ParseSettings("hylafax-receive = all\nhylafax-receive = none\n", "CAS.INI").settings.hylafax.receive.empty());
  // These cover a blank or a quote in the user name, a password file without a full path, a sign
  // not allowed in a modem name, seconds out of range, all mixed with a named modem, and an empty
  // value.
  for (const char* bad : {"hylafax-user = two words", "hylafax-user = a\"b", "hylafax-password-file = pw",
                          "hylafax-modem = tty;rm", "hylafax-connect-seconds = 0", "hylafax-poll-seconds = 601",
                          "hylafax-receive = ttyS1 all", "hylafax-receive ="}) {
    SCOPED_TRACE(bad);
    const SettingsLoad refused = ParseSettings(std::string(bad) + "\n", "CAS.INI");
    EXPECT_NE(refused.message, "");
    // The defaults are an empty user, any modem and no modem to receive from. A refused line must
    // leave them as they are.
    EXPECT_EQ(refused.settings.hylafax.user, "");
    EXPECT_EQ(refused.settings.hylafax.modem, "any");
    EXPECT_TRUE(refused.settings.hylafax.receive.empty());
  }
}

// Keeps the text of the default file in step with the defaults in the code: a value changed in
// only one of them shows up here for the fields compared.
TEST(SettingsTest, TheDefaultFileReadsAsTheDefaults) {
  const SettingsLoad load = ParseSettings(DefaultSettingsText(), "CAS.INI");
  EXPECT_EQ(load.message, "");
  const DriverSettings defaults;
  EXPECT_EQ(load.settings.senderName, defaults.senderName);
  EXPECT_EQ(load.settings.queueDirectory, defaults.queueDirectory);
  // DriverSettings starts without stations, so these can only come from the lines of the file.
  EXPECT_FALSE(load.settings.stations.empty());
}

// The folder starts without a CAS.INI. The first load writes one and must return what it wrote, so
// it has to agree with the second load, which reads that file.
TEST(SettingsTest, TheFirstBootUsesTheFileItWrites) {
  const support::TempFolder folder("cas-settings");
  const std::filesystem::path file = folder.Path() / "CAS.INI";
  const SettingsLoad first = LoadSettings(file);
  const SettingsLoad second = LoadSettings(file);
  EXPECT_EQ(first.message, "");
  ASSERT_FALSE(first.settings.stations.empty());
  EXPECT_EQ(first.settings.stations.size(), second.settings.stations.size());
  // The default file has a busy station at which this number ends.
  EXPECT_EQ(StationFor(first.settings, "0555").behaviour, StationBehaviour::kBusy);
}

TEST(SettingsTest, ADialledNumberReachesTheLongestStationItEndsWith) {
  DriverSettings s;
  // The short number comes first on purpose: 0201234567 ends with both 4567 and itself, and a
  // search that stopped at the first match would give busy.
  s.stations = {{"4567", StationBehaviour::kBusy, "", 0},
                {"0201234567", StationBehaviour::kAnswers, "HQ", 0},
                {"999", StationBehaviour::kBadNumber, "", 0}};
  struct Case {
    const char* dial;
    const char* ident;
    StationBehaviour behaviour;
  };
  // Tone or pulse letters, blanks and punctuation do not count, so the first two reach HQ. 7654567
  // ends only with 4567. 9990 contains 999 but does not end with it, and 45 is only part of a
  // station's number, so both fall to the other stations, which answer as REMOTE FAX by default.
  for (const Case& c : {Case{"T0,0201234567", "HQ", StationBehaviour::kAnswers},
                        Case{"P 020-123 4567", "HQ", StationBehaviour::kAnswers},
                        Case{"T7654567", "", StationBehaviour::kBusy},
                        Case{"T999", "", StationBehaviour::kBadNumber},
                        Case{"T9990", "REMOTE FAX", StationBehaviour::kAnswers},
                        Case{"T45", "REMOTE FAX", StationBehaviour::kAnswers}}) {
    SCOPED_TRACE(c.dial);
    const RemoteStation& station = StationFor(s, c.dial);
    EXPECT_EQ(station.behaviour, c.behaviour);
    EXPECT_EQ(station.ident, c.ident);
  }
}

}  // namespace
}  // namespace cas
