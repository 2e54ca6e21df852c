// Printing to fax with lp, through a cupsd of the test's own: its own
// folders, listening on a socket in them only, with the backend installed
// as the README installs it. The fax printer is another user's (nobody's,
// when the tests run as root): whoever the job says it is, the fax goes
// through that owner's workstation, as that owner. Skipped where no cupsd
// can be started.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include <pwd.h>

#include <sstream>

#include "platform/cas/driver/journal.h"
#include "platform/cas/pages/fax_tiff.h"
#include "tests/support/documents.h"
#include "tests/support/running_workstation.h"
#include "tests/support/tmux_session.h"

namespace cups_backend {
namespace {

// Runs a complete print path: lpadmin and lp talk to a private cupsd, which starts the installed
// backend, which in turn runs rixo as the printer's owner. PrivateCupsd writes its configuration
// when constructed, runs the daemon from Start until its destructor, and keeps everything in one
// temporary folder. The test puts a wrapper script in place of rixo to record the user and
// environment of each run, then compares that record with the received faxes and the journal. The
// wrapper must exist before the printer is used, because its path reaches the backend through the
// daemon's settings.
class PrivateCupsd {
 public:
  // settings: lines for cups-files.conf (SetEnv ...).
  explicit PrivateCupsd(const std::string& settings) {
    const std::filesystem::path root = folder_.Path();
    for (const char* sub : {"spool/tmp", "cache", "state", "log", "bin/backend"})
      std::filesystem::create_directories(root / sub);
    // Open to all users but sticky, as /tmp is, because programs run under different users share
    // it.
    std::filesystem::permissions(root / "spool/tmp", std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
    // ServerBin points to this bin folder, so the system's own helpers are linked in where they
    // exist. The backend folder is deliberately not linked: it holds rixo alone.
    for (const char* sub : {"filter", "daemon", "cgi-bin", "notifier", "monitor", "driver"})
      if (std::filesystem::exists(std::filesystem::path("/usr/lib/cups") / sub))
        std::filesystem::create_directory_symlink(std::filesystem::path("/usr/lib/cups") / sub, root / "bin" / sub);
    // Mode 0700: cupsd runs it as root, and it becomes the job's owner.
    std::filesystem::copy_file(CUPS_BACKEND_BINARY, root / "bin/backend/rixo");
    std::filesystem::permissions(root / "bin/backend/rixo", std::filesystem::perms::owner_all);
    // The socket in the test's folder is the only address listened on. The policy asks for no
    // authentication, so lpadmin and lp work without a password.
    support::WriteFile(root / "cupsd.conf", "Listen " + Socket() +
                                                 "\nLogLevel debug\nBrowsing Off\nWebInterface No\n"
                                                 "<Policy default>\n<Limit All>\nOrder deny,allow\nAllow all\n"
                                                 "</Limit>\n</Policy>\n");
    const std::string r = root.string();
    // The settings are appended as they are, so each of their lines has to be complete.
    support::WriteFile(root / "cups-files.conf",
                        "ServerRoot " + r + "\nStateDir " + r + "/state\nCacheDir " + r + "/cache\nRequestRoot " + r +
                            "/spool\nTempDir " + r + "/spool/tmp\nServerBin " + r + "/bin\nDataDir /usr/share/cups\n"
                            "AccessLog " + r + "/log/access_log\nErrorLog " + r + "/log/error_log\nPageLog " + r +
                            "/page_log\nPrintcap " + r + "/printcap\n" + settings);
  }
  ~PrivateCupsd() {
    // Without this check a pid of -1 would make kill signal every process the test may reach.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    // Waits for the daemon to end before folder_ is destroyed, since members go only after this
    // body has run.
    waitpid(pid_, &status, 0);
  }
  // A copy would stop the same process a second time.
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;

  // False when cupsd is not there or does not come up.
  bool Start() {
    if (!std::filesystem::exists("/usr/sbin/cupsd")) return false;
    const std::string root = folder_.Path().string();
    // The option -f keeps cupsd in the foreground, so pid_ is the daemon itself and not a parent
    // that exits at once.
    std::string program = "/usr/sbin/cupsd", f = "-f", c = "-c", conf = root + "/cupsd.conf", s = "-s",
                files = root + "/cups-files.conf";
    char* argv[] = {program.data(), f.data(), c.data(), conf.data(), s.data(), files.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (root + "/log/cupsd.out").c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      // posix_spawn leaves the pid unspecified on failure; -1 tells the destructor that there is
      // nothing to stop.
      pid_ = -1;
      return false;
    }
    // Tries 200 times with pauses of 50 ms, at least 10 seconds in all. The socket is checked
    // first, so lpstat runs only once there is something to ask; its "is not running" does not
    // contain "is running". After a timeout pid_ stays set, and the destructor still ends the
    // daemon.
    for (int i = 0; i < 200; ++i) {
      if (std::filesystem::exists(Socket()) && Cups("lpstat -r").find("is running") != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  std::string Socket() const { return (folder_.Path() / "cups.sock").string(); }
  // A CUPS client command against this cupsd, both streams.
  std::string Cups(const std::string& command) const {
    // The assignment holds for the first command only, so pass a single command, not a list. A
    // server name that starts with a slash is taken as a socket's path.
    return support::Shell("CUPS_SERVER=" + Socket() + " " + command + " 2>&1");
  }
  // Backends' messages on standard error end up in this log too, which is how the test reads a
  // refusal.
  std::string Log() const { return support::ReadFile(folder_.Path() / "log/error_log"); }

 private:
  support::TempFolder folder_{"cupsd"};
  pid_t pid_ = -1;
};

// Waits up to 60 seconds for at least expected two-page faxes and returns the last count, also
// when time runs out. The count restarts on each pass so that no file is added twice.
std::size_t WholeFaxes(const std::filesystem::path& remote, std::size_t expected) {
  std::size_t whole = 0;
  support::Eventually(
      [&] {
        whole = 0;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(remote, ec))
          if (entry.path().filename().string().starts_with("X"))
            if (auto pages = cas::ReadFaxTiff(entry.path()); pages && pages->size() == 2) ++whole;
        return whole >= expected;
      },
      std::chrono::seconds(60));
  return whole;
}

TEST(CupsLp, ThePrintersOwnerFaxesWhoeverTheJobSaysItIsAndNeverAsRoot) {
  const std::string owner = support::OtherWorkstationUser();
  const passwd* user = getpwnam(owner.c_str());
  ASSERT_TRUE(user);
  // The uid is copied out because getpwnam returns static storage that a later lookup may
  // overwrite.
  const uid_t ownerUid = user->pw_uid;
  support::RunningWorkstation ws(owner);
  support::WriteFile(ws.DriveC() / "CAS" / "CAS.INI", "time-scale = 10000\n");
  support::TempFolder files("lp-files");
  const std::filesystem::path pdf = support::MakePdf(files.Path(), "printed", 2);
  ASSERT_FALSE(pdf.empty());
  // Every run of rixo the backend starts leaves its user and environment here.
  support::TempFolder seen("lp-seen");
  // The wrapper runs as the printer's owner, not as the test's user, and has to create and append
  // to the runs file here.
  std::filesystem::permissions(seen.Path(), std::filesystem::perms::all);
  const std::filesystem::path wrapper = seen.Path() / "rixo.sh";
  // Each run appends its uid, its environment and a line of ==== as a separator, then exec hands
  // over to the real program with the arguments unchanged.
  support::WriteFile(wrapper, "#!/bin/sh\n{ id -u; env; echo ====; } >> " + (seen.Path() / "runs").string() +
                                  "\nexec " RIXO_BINARY " \"$@\"\n");
  // The interpreter has to read a script as well as be allowed to execute it, so other users get
  // both rights.
  std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                            std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                            std::filesystem::perms::others_exec);
  // The bogus LD_LIBRARY_PATH is planted so that the check below can show it does not reach rixo.
  PrivateCupsd cups("SetEnv RIXO_PROGRAM " + wrapper.string() + "\nSetEnv LD_LIBRARY_PATH /nowhere\n");
  if (support::Shell("command -v lp lpadmin").empty() || !cups.Start()) GTEST_SKIP() << "no cupsd of our own";
  ASSERT_TRUE(ws.Start(RIXO_BINARY));

  // The quotes keep the shell from taking the ampersands as its own. With the raw model the PDF
  // reaches the backend unfiltered.
  const std::string added = cups.Cups("lpadmin -p Fax -E -v 'rixo:/0201234567?to=Smith&owner=" + owner + "&drive=" +
                                      ws.DriveC().string() + "' -m raw");
  // Leaving out the first letter matches both "Error" and "error".
  EXPECT_EQ(added.find("rror"), std::string::npos) << added;
  // Two jobs claim other users and keep the URI's name Smith; the third replaces that name with
  // --wait.
  for (const std::string as : {"-U victim", "-U root", "-o fax-name=--wait"}) {
    const std::string printed = cups.Cups("lp -d Fax " + as + " -t report " + support::Quoted(pdf));
    EXPECT_NE(printed.find("request id is Fax-"), std::string::npos) << printed;
  }
  ASSERT_EQ(WholeFaxes(ws.Remote(), 3), 3u) << cups.Log();

  const std::string runs = support::ReadFile(seen.Path() / "runs");
  std::size_t count = 0;
  // Steps past each separator found, so one is counted for each run. The workstation is started
  // from the binary directly and adds none.
  for (std::size_t at = 0; (at = runs.find("====", at)) != std::string::npos; at += 4) ++count;
  EXPECT_EQ(count, 3u);
  std::istringstream lines(runs);
  for (std::string line; std::getline(lines, line);) {
    // Lines of env contain an equals sign, so a line without one is the uid printed by id.
    if (line.find('=') == std::string::npos && !line.empty() && line != "====") {
      EXPECT_EQ(line, std::to_string(ownerUid));
    }
    for (const char* kept : {"LD_LIBRARY_PATH=", "TMPDIR=", "IFS=", "DEVICE_URI=", "RIXO_PROGRAM="})
      EXPECT_FALSE(line.starts_with(kept)) << line;
  }
  // A name that looks like an option stays a name.
  std::size_t smith = 0, wait = 0;
  // Each comparison adds 0 or 1; two jobs without a fax-name and one with it give 2 and 1.
  for (const cas::JournalEntry& e : cas::ReadJournal(ws.DriveC() / "CAS" / "JOURNAL.TXT")) {
    smith += e.destination == "Smith";
    wait += e.destination == "--wait";
  }
  EXPECT_EQ(smith, 2u);
  EXPECT_EQ(wait, 1u);

  // A printer that names no owner faxes nothing.
  cups.Cups("lpadmin -p Nobodys -E -v 'rixo:/0201234567' -m raw");
  cups.Cups("lp -d Nobodys " + support::Quoted(pdf));
  // lp returns once the job is queued, and the backend runs later, so the log is polled for its
  // refusal.
  EXPECT_TRUE(support::Eventually([&] { return cups.Log().find("the printer names no owner") != std::string::npos; },
                                  std::chrono::seconds(30)));
}

}  // namespace
}  // namespace cups_backend
