// The CUPS backend run the way cupsd runs it: argv[0] the printer's URI,
// the job's id, user, title, copies and options, the file or standard
// input, DEVICE_URI and the rest in the environment.
#include <gtest/gtest.h>

#include <cups/backend.h>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "apps/cups/fax_job.h"
#include "platform/cas/pages/fax_tiff.h"
#include "tests/support/documents.h"
#include "tests/support/running_workstation.h"
#include "tests/support/tmux_session.h"

namespace cups_backend {
namespace {

// Drives the real backend binary as a child process and checks its exit code, its standard error
// and the faxes that arrive at the remote station. RunAsCupsd builds the argument list and
// environment, waits for the child and returns a Ran, while Uri builds the printer address that
// points the backend at one workstation's folder and owner. The parsing of address, options and
// title is checked without a process, through FaxJobFor. The fixture holds a workstation, a
// scratch folder and a two-page PDF; the workstation runs only after a test calls Start, so a job
// can also be tried while nothing serves it.
struct Ran {
  int code = -1;
  std::string out, err;
};

// Gives the name behind the effective user id, or an empty string when that id has no passwd
// entry.
std::string UserName() {
  const passwd* me = getpwuid(geteuid());
  return me ? me->pw_name : "";
}

// The backend as cupsd starts it; input is the file standard input reads.
Ran RunAsCupsd(const std::vector<std::string>& args, const std::string& uri, const std::vector<std::string>& extraEnv,
               const std::filesystem::path& folder, const std::filesystem::path& input = "/dev/null") {
  // Each run in the same folder truncates and reuses these two files, so the results are read into
  // Ran before returning.
  const std::string out = (folder / "backend.out").string(), err = (folder / "backend.err").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The program's path goes to posix_spawn separately; argv[0] carries the URI instead, which is
  // how CUPS hands a backend its device.
  std::vector<std::string> argv = {uri};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> env = {"DEVICE_URI=" + uri, "PRINTER=Fax", "CONTENT_TYPE=application/pdf",
                                  "PATH=/usr/bin:/bin", "TMPDIR=" + folder.string()};
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  // The pointers are taken only once argv and env are complete, since a later insert could move
  // the strings. Both lists must end with a null pointer.
  std::vector<char*> argp, envp;
  for (std::string& a : argv) argp.push_back(a.data());
  for (std::string& e : env) envp.push_back(e.data());
  argp.push_back(nullptr);
  envp.push_back(nullptr);
  pid_t pid = -1;
  Ran ran;
  if (posix_spawn(&pid, CUPS_BACKEND_BINARY, &actions, nullptr, argp.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // The code stays -1 when the spawn fails or a signal ends the child, so neither can pass for a
    // real exit code.
    ran.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  ran.out = support::ReadFile(out);
  ran.err = support::ReadFile(err);
  return ran;
}

// The printer's URI for the workstation of ws's owner, with what follows.
std::string Uri(const std::string& number, const support::RunningWorkstation& ws, const std::string& more = "") {
  // Nothing is percent-encoded here, and more must bring its own ampersand: with "&to=Smith" the
  // result is rixo:/0201234567?owner=...&drive=...&to=Smith. An empty number leaves
  // "rixo:/?owner=...", which makes the backend look for the number in the job.
  return "rixo:/" + number + "?owner=" + support::OtherWorkstationUser() + "&drive=" + ws.DriveC().string() + more;
}

// No copy of a job is left where the backend could have put one.
bool NoJobCopies() {
  // Only names directly in /tmp are looked at, and a match from any process counts. A test that
  // gives the backend another TMPDIR has to look there itself.
  for (const auto& entry : std::filesystem::directory_iterator("/tmp"))
    if (entry.path().filename().string().starts_with("rixo-fax-")) return false;
  return true;
}

// Each row gives the three inputs and the fields expected from them. In the fourth row the URI
// holds 0201234567, yet the option wins and '+49 (201) 555-12' is reduced to +4920155512. In the
// fifth, URI and options hold no number, so the title "020 123 4567" becomes 0201234567.
TEST(FaxJobFor, TheJobsOptionComesFirstThenTheUriThenTheTitle) {
  struct Case {
    const char* uri;
    const char* options;
    const char* title;
    const char* number;
    const char* name;
    const char* drive = "";
    const char* owner = "";
  } cases[] = {
      {"rixo:/0201234567", "", "report.pdf", "0201234567", ""},
      {"rixo:/0201234567?owner=smith&to=Smith", "", "", "0201234567", "Smith", "", "smith"},
      {"rixo://0201234567?to=Smith%20%26%20Co", "", "", "0201234567", "Smith & Co"},
      {"rixo:/0201234567", "fax-number='+49 (201) 555-12' fax-name=Jones", "", "+4920155512", "Jones"},
      {"rixo:/", "copies=1", "020 123 4567", "0201234567", ""},
      {"rixo:/0201234567?drive=/srv/fax%20line/C&to=Smith", "", "", "0201234567", "Smith", "/srv/fax line/C"},
      // 31 characters, more bytes in UTF-8: the records take them all.
      {"rixo:/0201234567", "fax-name='Jürgen Übel, Büro Übersetzungen'", "", "0201234567", "Jürgen Übel, Büro Übersetzungen"},
  };
  for (const Case& c : cases) {
    const FaxJob job = FaxJobFor(c.uri, c.options, c.title);
    EXPECT_EQ(job.error, "") << c.uri;
    EXPECT_EQ(job.number, c.number) << c.uri;
    EXPECT_EQ(job.name, c.name) << c.uri;
    EXPECT_EQ(job.driveC, c.drive) << c.uri;
    EXPECT_EQ(job.owner, c.owner) << c.uri;
  }
  // The title is only a last resort, and one that is not a number gives an error instead of a
  // guess.
  EXPECT_NE(FaxJobFor("rixo:/", "", "report.pdf").error.find("no fax number"), std::string::npos);
  // A number that would be read as an option, or carries more than digits, is refused.
  EXPECT_NE(FaxJobFor("rixo:/--help", "", "").error.find("is not a fax number"), std::string::npos);
  EXPECT_NE(FaxJobFor("rixo:/", "fax-number=123;rm", "").error.find("is not a fax number"), std::string::npos);
  // Digits alone are not enough: 47 of them are too many.
  EXPECT_NE(FaxJobFor("rixo:/" + std::string(47, '1'), "", "").error.find("is not a fax number"), std::string::npos);
  // A job's texts never become options: a name is checked as a name, and
  // the job cannot name the owner or the folder.
  EXPECT_EQ(FaxJobFor("rixo:/1", "fax-name=--wait", "").name, "--wait");
  // 32 characters are one more than the longest name accepted in the table above, so the limit
  // lies at 31 characters, not bytes.
  EXPECT_NE(FaxJobFor("rixo:/1", ("fax-name=" + std::string(32, 'N')).c_str(), "").error.find("is not a destination's name"),
            std::string::npos);
  // Options called owner, drive or fax-owner change nothing: the owner stays the URI's smith, and
  // the folder stays empty because the URI gives none.
  EXPECT_EQ(FaxJobFor("rixo:/1?owner=smith", "owner=root drive=/ fax-owner=root", "").owner, "smith");
  EXPECT_EQ(FaxJobFor("rixo:/1?owner=smith", "owner=root drive=/", "").driveC, "");
  EXPECT_NE(FaxJobFor("rixo:/1?drive=relative", "", "").error.find("is not a folder's full path"), std::string::npos);
}

// CUPS runs a backend without arguments to discover devices and expects a line of class, URI, make
// and description. The shell appends the exit code, so one comparison covers both. No workstation
// is needed for this.
TEST(CupsBackend, WithoutArgumentsListsItsDeviceKind) {
  const std::string listed = support::Shell(std::string(CUPS_BACKEND_BINARY) + "; echo \"code $?\"");
  EXPECT_EQ(listed, "direct rixo \"Unknown\" \"Fax through the RIXO fax workstation (rixo send)\"\ncode 0\n");
}

class CupsBackendJob : public ::testing::Test {
 protected:
  void SetUp() override {
    support::WriteFile(ws_.DriveC() / "CAS" / "CAS.INI", "time-scale = 10000\n");
    pdf_ = support::MakePdf(folder_.Path(), "job", 2);
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // PDF.
    ASSERT_FALSE(pdf_.empty());
  }
  // Polls for up to 60 seconds until at least expected faxes of exactly two pages, the length of
  // the PDF, have arrived. On a timeout it returns the count it has, so the caller's comparison
  // shows how many came.
  std::size_t ReceivedFaxes(std::size_t expected) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::size_t whole = 0;
    while (std::chrono::steady_clock::now() < until) {
      // Every pass counts the whole folder anew; carrying the count over would add the same file
      // again each time.
      whole = 0;
      // With the error code, a remote folder that cannot be opened counts as empty instead of
      // throwing.
      std::error_code ec;
      for (const auto& entry : std::filesystem::directory_iterator(ws_.Remote(), ec))
        if (entry.path().filename().string().starts_with("X"))  // not one being written
          if (auto pages = cas::ReadFaxTiff(entry.path()); pages && pages->size() == 2) ++whole;
      if (whole >= expected) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return whole;
  }

  support::RunningWorkstation ws_{support::OtherWorkstationUser()};
  support::TempFolder folder_{"cups-job"};
  std::filesystem::path pdf_;
};

// Three jobs take the number from the URI, the option and the title in turn. The first passes the
// PDF as the sixth argument; the other two leave that argument out, so the backend reads the PDF
// from standard input.
TEST_F(CupsBackendJob, FaxesTheJobFileOrStandardInputToTheNumberItFinds) {
  ASSERT_TRUE(ws_.Start(RIXO_BINARY));
  const Ran fromFile =
      RunAsCupsd({"41", UserName(), "report", "1", "", pdf_.string()}, Uri("0201234567", ws_, "&to=Smith"), {}, folder_.Path());
  EXPECT_EQ(fromFile.code, CUPS_BACKEND_OK) << fromFile.err;
  EXPECT_NE(fromFile.err.find("INFO: Faxing to 0201234567 from the workstation of " + support::OtherWorkstationUser()),
            std::string::npos)
      << fromFile.err;
  EXPECT_EQ(fromFile.err.find("ERROR"), std::string::npos) << fromFile.err;

  const Ran fromOption =
      RunAsCupsd({"42", UserName(), "report", "1", "fax-number=0201234567"}, Uri("", ws_), {}, folder_.Path(), pdf_);
  EXPECT_EQ(fromOption.code, CUPS_BACKEND_OK) << fromOption.err;
  const Ran fromTitle = RunAsCupsd({"43", UserName(), "0201234567", "1", ""}, Uri("", ws_), {}, folder_.Path(), pdf_);
  EXPECT_EQ(fromTitle.code, CUPS_BACKEND_OK) << fromTitle.err;
  EXPECT_EQ(ReceivedFaxes(3), 3u);
  EXPECT_TRUE(NoJobCopies());
}

// The printer's owner is the one whose workstation faxes; the job's user
// name is only what the client said, and root is nobody's owner.
TEST_F(CupsBackendJob, OnlyThePrintersOwnerFaxesAndNeverRoot) {
  ASSERT_TRUE(ws_.Start(RIXO_BINARY));
  // The job claims root as its user, but the URI names another owner, so the fax goes out.
  const Ran asRoot = RunAsCupsd({"46", "root", "report", "1", "fax-number=0201234567"}, Uri("", ws_), {}, folder_.Path(), pdf_);
  EXPECT_EQ(asRoot.code, CUPS_BACKEND_OK) << asRoot.err;
  EXPECT_EQ(ReceivedFaxes(1), 1u);
  struct Case {
    std::string uri;
    const char* says;
  } cases[] = {
      {"rixo:/0201234567?drive=" + ws_.DriveC().string(), "the printer names no owner"},
      {"rixo:/0201234567?owner=root", "the printer's owner is root"},
      {"rixo:/0201234567?owner=no-such-user-here", "is not a user of this machine"},
  };
  // All three rows carry a valid number, so the owner alone decides the refusal. The message is
  // checked too, as the exit code is the same for each.
  for (const Case& c : cases) {
    const Ran refused = RunAsCupsd({"47", UserName(), "report", "1", ""}, c.uri, {}, folder_.Path(), pdf_);
    EXPECT_EQ(refused.code, CUPS_BACKEND_FAILED) << c.uri;
    EXPECT_NE(refused.err.find(c.says), std::string::npos) << refused.err;
  }
}

// cupsd ends the backend of a cancelled job: what it had copied of the job
// has no name anywhere to be left behind.
TEST_F(CupsBackendJob, ACancelledJobLeavesNoCopy) {
  const std::filesystem::path fifo = folder_.Path() / "job.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for writing blocks until a reader opens it, hence the thread. It writes 16
  // blocks of 65536 bytes, 1 MiB in all, then holds its end open for 300 ms, so the backend meets
  // no end of file before the signal sent 150 ms after its start.
  std::thread writer([&] {
    const int fd = open(fifo.c_str(), O_WRONLY);
    const std::string part(65536, 'x');
    for (int i = 0; i < 16 && fd >= 0; ++i) static_cast<void>(write(fd, part.data(), part.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (fd >= 0) close(fd);
  });
  const std::string uri = Uri("0201234567", ws_);
  pid_t pid = -1;
  // Spawned here directly because RunAsCupsd returns only after the child has ended, and this test
  // must signal it midway. The strings are named variables since argv needs writable storage that
  // outlives the call.
  std::string a0 = uri, a1 = "48", a2 = UserName(), a3 = "report", a4 = "1", a5 = "", a6 = fifo.string();
  char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), a5.data(), a6.data(), nullptr};
  std::string env0 = "DEVICE_URI=" + uri, env1 = "TMPDIR=" + folder_.Path().string();
  char* envp[] = {env0.data(), env1.data(), nullptr};
  ASSERT_EQ(posix_spawn(&pid, CUPS_BACKEND_BINARY, nullptr, nullptr, argv, envp), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  writer.join();
  EXPECT_TRUE(NoJobCopies());
  // TMPDIR points to this folder, so a copy could have been put here as well as in /tmp.
  for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with("rixo-fax-")) << entry.path();
}

// The exit code tells cupsd what to do with the job: RETRY keeps it for another try, CANCEL drops
// it, and FAILED leaves it to the printer's error policy.
TEST_F(CupsBackendJob, AJobThatCannotGoIsCancelledAndOneThatMayGoLaterIsRetried) {
  const std::vector<std::string> job = {"44", UserName(), "report.pdf", "1", ""};
  // The workstation has not been started yet; that can change, so the job is to be retried.
  const Ran noWorkstation = RunAsCupsd(job, Uri("0201234567", ws_), {}, folder_.Path(), pdf_);
  EXPECT_EQ(noWorkstation.code, CUPS_BACKEND_RETRY) << noWorkstation.err;
  EXPECT_NE(noWorkstation.err.find("ERROR: rixo send: "), std::string::npos) << noWorkstation.err;

  ASSERT_TRUE(ws_.Start(RIXO_BINARY));
  const Ran noNumber = RunAsCupsd(job, Uri("", ws_), {}, folder_.Path(), pdf_);
  EXPECT_EQ(noNumber.code, CUPS_BACKEND_CANCEL);
  EXPECT_NE(noNumber.err.find("ERROR: no fax number"), std::string::npos) << noNumber.err;
  // The length of 16 is given because the text ends in three null bytes, which a plain C string
  // would lose: 13 characters and 3 nulls.
  support::WriteFile(folder_.Path() / "raw.bin", std::string("\x1B%-12345X@PJL\0\0\0", 16));
  const Ran unreadable = RunAsCupsd(job, Uri("0201234567", ws_), {}, folder_.Path(), folder_.Path() / "raw.bin");
  EXPECT_EQ(unreadable.code, CUPS_BACKEND_CANCEL);
  EXPECT_NE(unreadable.err.find("is not a kind of file that can be faxed"), std::string::npos) << unreadable.err;
  // Two arguments are neither the empty list that asks for devices nor the five or six of a job.
  const Ran wrongArgs = RunAsCupsd({"45", UserName()}, Uri("0201234567", ws_), {}, folder_.Path());
  EXPECT_EQ(wrongArgs.code, CUPS_BACKEND_FAILED);
  EXPECT_NE(wrongArgs.err.find("Usage: rixo job-id user title copies options [file]"), std::string::npos);
}

}  // namespace
}  // namespace cups_backend
