// Printing to fax with lp, through a cupsd of the test's own: its own
// folders, listening on a socket in them only, with the backend installed
// as the README installs it. Skipped where no cupsd can be started.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "platform/cas/pages/fax_tiff.h"
#include "tests/support/documents.h"
#include "tests/support/running_workstation.h"
#include "tests/support/tmux_session.h"

namespace cups_backend {
namespace {

class PrivateCupsd {
 public:
  // runtime: where the job owner's workstation has its socket.
  explicit PrivateCupsd(const std::filesystem::path& runtime) {
    const std::filesystem::path root = folder_.Path();
    for (const char* sub : {"spool/tmp", "cache", "state", "log", "bin/backend"})
      std::filesystem::create_directories(root / sub);
    std::filesystem::permissions(root / "spool/tmp", std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
    for (const char* sub : {"filter", "daemon", "cgi-bin", "notifier", "monitor", "driver"})
      if (std::filesystem::exists(std::filesystem::path("/usr/lib/cups") / sub))
        std::filesystem::create_directory_symlink(std::filesystem::path("/usr/lib/cups") / sub, root / "bin" / sub);
    // Mode 0700: cupsd runs it as root, and it becomes the job's owner.
    std::filesystem::copy_file(CUPS_BACKEND_BINARY, root / "bin/backend/rixo");
    std::filesystem::permissions(root / "bin/backend/rixo", std::filesystem::perms::owner_all);
    support::WriteFile(root / "cupsd.conf", "Listen " + Socket() +
                                                 "\nLogLevel debug\nBrowsing Off\nWebInterface No\n"
                                                 "<Policy default>\n<Limit All>\nOrder deny,allow\nAllow all\n"
                                                 "</Limit>\n</Policy>\n");
    const std::string r = root.string();
    support::WriteFile(root / "cups-files.conf",
                        "ServerRoot " + r + "\nStateDir " + r + "/state\nCacheDir " + r + "/cache\nRequestRoot " + r +
                            "/spool\nTempDir " + r + "/spool/tmp\nServerBin " + r + "/bin\nDataDir /usr/share/cups\n"
                            "AccessLog " + r + "/log/access_log\nErrorLog " + r + "/log/error_log\nPageLog " + r +
                            "/log/page_log\nPrintcap " + r + "/printcap\nSetEnv XDG_RUNTIME_DIR " + runtime.string() +
                            "\n");
  }
  ~PrivateCupsd() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;

  // False when cupsd is not there or does not come up.
  bool Start() {
    if (!std::filesystem::exists("/usr/sbin/cupsd")) return false;
    const std::string root = folder_.Path().string();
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
      pid_ = -1;
      return false;
    }
    for (int i = 0; i < 200; ++i) {
      if (std::filesystem::exists(Socket()) && Cups("lpstat -r").find("is running") != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  std::string Socket() const { return (folder_.Path() / "cups.sock").string(); }
  // A CUPS client command against this cupsd, both streams.
  std::string Cups(const std::string& command) const {
    return support::Shell("CUPS_SERVER=" + Socket() + " " + command + " 2>&1");
  }
  std::string Log() const { return support::ReadFile(folder_.Path() / "log/error_log"); }

 private:
  support::TempFolder folder_{"cupsd"};
  pid_t pid_ = -1;
};

TEST(CupsLp, APrintedPdfIsFaxedThroughTheBackend) {
  support::RunningWorkstation ws;
  support::WriteFile(ws.DriveC() / "CAS" / "CAS.INI", "time-scale = 10000\n");
  support::TempFolder files("lp-files");
  const std::filesystem::path pdf = support::MakePdf(files.Path(), "printed", 2);
  ASSERT_FALSE(pdf.empty());
  PrivateCupsd cups(ws.Runtime());
  if (support::Shell("command -v lp lpadmin").empty() || !cups.Start()) GTEST_SKIP() << "no cupsd of our own";
  ASSERT_TRUE(ws.Start(RIXO_BINARY));

  const std::string added =
      cups.Cups("lpadmin -p Fax -E -v 'rixo:/0201234567?to=Smith&drive=" + ws.DriveC().string() + "' -m raw");
  EXPECT_EQ(added.find("rror"), std::string::npos) << added;
  const std::string printed = cups.Cups("lp -d Fax -t report " + support::Quoted(pdf));
  EXPECT_NE(printed.find("request id is Fax-"), std::string::npos) << printed;

  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::optional<std::vector<cas::Bitmap>> received;
  while (std::chrono::steady_clock::now() < until) {
    received = cas::ReadFaxTiff(ws.Remote() / "X00001.TIF");
    if (received && received->size() == 2) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(received && received->size() == 2) << "the station holds no fax of 2 pages";
  EXPECT_NE(cups.Log().find("Queued as event 1: "), std::string::npos);
}

}  // namespace
}  // namespace cups_backend
