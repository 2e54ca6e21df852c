// What the fax server line reads and writes beside the protocol: the
// reference an event keeps of its job, the server's words for a failure as
// CAS codes, the job's send time, a received fax's mark and modem, and the
// password file, checked before it is read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/cas/lines/hylafax/hylafax_codes.h"
#include "platform/cas/lines/hylafax/hylafax_intake.h"
#include "platform/cas/lines/hylafax/hylafax_login.h"
#include "platform/cas/lines/hylafax/hylafax_reference.h"
#include "platform/cas/lines/hylafax/hylafax_send_call.h"
#include "tests/support/host_files.h"
#include "tests/support/temp_folder.h"

namespace cas_test {
namespace {

namespace hf = cas::hylafax;

TEST(HylafaxReference, ReadsBackWhatItWritesAndNothingElse) {
  const hf::JobReference reference{12, "3fa9c2d1-7-8b1e0c44"};
  EXPECT_EQ(hf::ParseReference(hf::ReferenceText(reference)), reference);
  EXPECT_EQ(hf::ParseReference("hylafax job 0 tag ab-1-cd")->job, 0);
  for (const char* other : {"", "modem", "hylafax job x tag ab", "hylafax job -1 tag ab", "hylafax job 3 tag ",
                            "hylafax job 3 tag a b", "hylafax job 3 tag a\"b", "hylafax job 99999999999 tag ab"})
    EXPECT_FALSE(hf::ParseReference(other)) << other;
  // Tags never repeat, and a reference fits the event's 64 characters.
  const std::string tag = hf::NewTag("3fa9c2d1", 32767);
  EXPECT_NE(tag, hf::NewTag("3fa9c2d1", 32767));
  EXPECT_LE(hf::ReferenceText({2147483647, tag}).size(), 64u);
}

TEST(HylafaxCodes, TheServersWordsForAFailureAreTheNearestCasCode) {
  struct Case {
    const char* status;
    cas::Code code;
  } cases[] = {
      {"Busy signal detected", cas::kDialRetries},
      {"Busy signal detected; too many attempts to dial", cas::kDialRetries},
      {"No answer from remote", cas::kCantGetThrough},
      {"No carrier detected", cas::kCantGetThrough},
      {"Kill time expired", cas::kCantGetThrough},
      {"No local dialtone", cas::kLineDead},
      {"Job aborted by request", cas::kAborted},
      {"REJECT: Invalid dialstring", cas::kBadPhoneNumber},
      {"REJECT: Requested modem ttyS9 is not registered", cas::kHardwareCommands},
      {"", cas::kLineDead},
  };
  for (const Case& c : cases) EXPECT_EQ(hf::FailureCode(c.status), c.code) << c.status;
}

TEST(HylafaxSendTime, IsAsFarAheadOfTheRealClockAsTheTaskIsOfTheMachines) {
  const std::int64_t machine = 1775207250;  // the machine's clock, set back or forth
  const std::int64_t real = 1800000000;     // 2027-01-15 08:00 UTC
  EXPECT_EQ(hf::ServerSendTime(0, machine, real), "NOW");
  EXPECT_EQ(hf::ServerSendTime(machine - 60, machine, real), "NOW");
  EXPECT_EQ(hf::ServerSendTime(machine + 3600, machine, real), "202701150900");
}

TEST(HylafaxIntake, AFaxIsNewWhileOthersMayReadItAndItsModemIsInItsSessionLog) {
  EXPECT_TRUE(hf::NewOnServer("-rw-r--"));
  EXPECT_FALSE(hf::NewOnServer("-rw----"));
  EXPECT_FALSE(hf::NewOnServer(""));
  EXPECT_FALSE(hf::NewOnServer("-rw-r--x-"));
  const auto received = hf::ReceivedInLog(
      "Jan 04 01:05:17.45: [19426]: ANSWER: FAX CONNECTION  DEVICE '/dev/pts/3'\n"
      "Jan 04 01:05:31.75: [19426]: RECV FAX (000000001): recvq/fax000000001.tif from 555 0199, route to x, 1 pages\n");
  ASSERT_TRUE(received);
  EXPECT_EQ(received->first, "fax000000001.tif");
  EXPECT_EQ(received->second, "pts_3");
  EXPECT_FALSE(hf::ReceivedInLog("Jan 04: SEND FAX: JOB 2 DEST 5550100 DEVICE '/dev/ttyS0'\n"));
}

// The password goes to the server and nowhere else: a file others may read
// is not read, and what is said about it never holds what it holds.
TEST(HylafaxLogin, APasswordFileIsReadOnlyWhenItIsTheUsersAloneAndItsFirstLineIsThePassword) {
  const support::TempFolder folder("hylafax_login");
  const std::string file = (folder.Path() / "password").string();
  support::WriteFile(file, "s3cret\r\nmore\n");
  cas::HylafaxSettings settings;
  settings.user = "desk1";
  settings.passwordFile = file;
  struct Case {
    mode_t mode;
    const char* why;
  } cases[] = {{0600, ""}, {0400, ""}, {0640, "may be read by others (mode 0640); chmod 600 it"}, {0604, "mode 0604"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    chmod(file.c_str(), c.mode);
    hf::Login login;
    hf::ReadLogin(settings, login);
    EXPECT_NE(login.why.find(c.why), std::string::npos) << login.why;
    EXPECT_EQ(login.why.find("s3cret"), std::string::npos);
    EXPECT_EQ(login.password, login.why.empty() ? "s3cret" : "");
    EXPECT_EQ(login.user, "desk1");
  }
  settings.passwordFile = (folder.Path() / "none").string();
  hf::Login missing;
  hf::ReadLogin(settings, missing);
  EXPECT_NE(missing.why.find("cannot be read"), std::string::npos) << missing.why;
}

}  // namespace
}  // namespace cas_test
