// The CUPS backend run the way cupsd runs it: argv[0] the printer's URI,
// the job's id, user, title, copies and options, the file or standard
// input, DEVICE_URI and the rest in the environment.
#include <gtest/gtest.h>

#include <cups/backend.h>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "apps/cups/fax_job.h"
#include "platform/cas/pages/fax_tiff.h"
#include "tests/support/documents.h"
#include "tests/support/running_workstation.h"
#include "tests/support/tmux_session.h"

namespace cups_backend {
namespace {

struct Ran {
  int code = -1;
  std::string out, err;
};

std::string UserName() {
  const passwd* me = getpwuid(geteuid());
  return me ? me->pw_name : "";
}

// The backend as cupsd starts it; input is the file standard input reads.
Ran RunAsCupsd(const std::vector<std::string>& args, const std::string& uri, const std::vector<std::string>& extraEnv,
               const std::filesystem::path& folder, const std::filesystem::path& input = "/dev/null") {
  const std::string out = (folder / "backend.out").string(), err = (folder / "backend.err").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> argv = {uri};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> env = {"DEVICE_URI=" + uri, "PRINTER=Fax", "CONTENT_TYPE=application/pdf",
                                  "PATH=/usr/bin:/bin", "TMPDIR=" + folder.string()};
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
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
    ran.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  ran.out = support::ReadFile(out);
  ran.err = support::ReadFile(err);
  return ran;
}

std::vector<std::string> Xdg(const support::RunningWorkstation& ws) {
  return {"XDG_DATA_HOME=" + (ws.DriveC().parent_path().parent_path()).string(), "XDG_RUNTIME_DIR=" + ws.Runtime().string()};
}

TEST(FaxJobFor, TheJobsOptionComesFirstThenTheUriThenTheTitle) {
  struct Case {
    const char* uri;
    const char* options;
    const char* title;
    const char* number;
    const char* name;
    const char* drive = "";
  } cases[] = {
      {"rixo:/0201234567", "", "report.pdf", "0201234567", ""},
      {"rixo://0201234567?to=Smith%20%26%20Co", "", "", "0201234567", "Smith & Co"},
      {"rixo:/0201234567", "fax-number='+49 (201) 555-12' fax-name=Jones", "", "+4920155512", "Jones"},
      {"rixo:/", "copies=1", "020 123 4567", "0201234567", ""},
      {"rixo:/0201234567?drive=/srv/fax%20line/C&to=Smith", "", "", "0201234567", "Smith", "/srv/fax line/C"},
  };
  for (const Case& c : cases) {
    const FaxJob job = FaxJobFor(c.uri, c.options, c.title);
    EXPECT_EQ(job.error, "") << c.uri;
    EXPECT_EQ(job.number, c.number) << c.uri;
    EXPECT_EQ(job.name, c.name) << c.uri;
    EXPECT_EQ(job.driveC, c.drive) << c.uri;
  }
  EXPECT_NE(FaxJobFor("rixo:/", "", "report.pdf").error.find("no fax number"), std::string::npos);
  // A number that would be read as an option, or carries more than digits, is refused.
  EXPECT_NE(FaxJobFor("rixo:/--help", "", "").error.find("is not a fax number"), std::string::npos);
  EXPECT_NE(FaxJobFor("rixo:/", "fax-number=123;rm", "").error.find("is not a fax number"), std::string::npos);
}

TEST(CupsBackend, WithoutArgumentsListsItsDeviceKind) {
  const std::string listed = support::Shell(std::string(CUPS_BACKEND_BINARY) + "; echo \"code $?\"");
  EXPECT_EQ(listed, "direct rixo \"Unknown\" \"Fax through the RIXO fax workstation (rixo send)\"\ncode 0\n");
}

class CupsBackendJob : public ::testing::Test {
 protected:
  void SetUp() override {
    support::WriteFile(ws_.DriveC() / "CAS" / "CAS.INI", "time-scale = 10000\n");
    pdf_ = support::MakePdf(folder_.Path(), "job", 2);
    ASSERT_FALSE(pdf_.empty());
  }
  std::size_t ReceivedFaxes(std::size_t expected) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::size_t whole = 0;
    while (std::chrono::steady_clock::now() < until) {
      whole = 0;
      std::error_code ec;
      for (const auto& entry : std::filesystem::directory_iterator(ws_.Remote(), ec))
        if (entry.path().filename().string().starts_with("X"))  // not one being written
          if (auto pages = cas::ReadFaxTiff(entry.path()); pages && pages->size() == 2) ++whole;
      if (whole >= expected) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return whole;
  }

  support::RunningWorkstation ws_;
  support::TempFolder folder_{"cups-job"};
  std::filesystem::path pdf_;
};

TEST_F(CupsBackendJob, FaxesTheJobFileOrStandardInputToTheNumberItFinds) {
  ASSERT_TRUE(ws_.Start(RIXO_BINARY));
  const Ran fromFile = RunAsCupsd({"41", UserName(), "report", "1", "", pdf_.string()}, "rixo:/0201234567?to=Smith",
                                  Xdg(ws_), folder_.Path());
  EXPECT_EQ(fromFile.code, CUPS_BACKEND_OK) << fromFile.err;
  EXPECT_NE(fromFile.err.find("INFO: Faxing to 0201234567\n"), std::string::npos) << fromFile.err;
  EXPECT_EQ(fromFile.err.find("ERROR"), std::string::npos) << fromFile.err;

  const Ran fromOption = RunAsCupsd({"42", UserName(), "report", "1", "fax-number=0201234567"}, "rixo:/", Xdg(ws_),
                                    folder_.Path(), pdf_);
  EXPECT_EQ(fromOption.code, CUPS_BACKEND_OK) << fromOption.err;
  const Ran fromTitle = RunAsCupsd({"43", UserName(), "0201234567", "1", ""}, "rixo:/", Xdg(ws_), folder_.Path(), pdf_);
  EXPECT_EQ(fromTitle.code, CUPS_BACKEND_OK) << fromTitle.err;
  EXPECT_EQ(ReceivedFaxes(3), 3u);
  // The copy of standard input is gone once the fax is handed over.
  for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with("rixo-fax-")) << entry.path();
}

TEST_F(CupsBackendJob, AJobThatCannotGoIsCancelledAndOneThatMayGoLaterIsRetried) {
  const std::vector<std::string> job = {"44", UserName(), "report.pdf", "1", ""};
  const Ran noWorkstation = RunAsCupsd(job, "rixo:/0201234567", Xdg(ws_), folder_.Path(), pdf_);
  EXPECT_EQ(noWorkstation.code, CUPS_BACKEND_RETRY) << noWorkstation.err;
  EXPECT_NE(noWorkstation.err.find("ERROR: rixo send: "), std::string::npos) << noWorkstation.err;

  ASSERT_TRUE(ws_.Start(RIXO_BINARY));
  const Ran noNumber = RunAsCupsd(job, "rixo:/", Xdg(ws_), folder_.Path(), pdf_);
  EXPECT_EQ(noNumber.code, CUPS_BACKEND_CANCEL);
  EXPECT_NE(noNumber.err.find("ERROR: no fax number"), std::string::npos) << noNumber.err;
  support::WriteFile(folder_.Path() / "raw.bin", std::string("\x1B%-12345X@PJL\0\0\0", 16));
  const Ran unreadable = RunAsCupsd(job, "rixo:/0201234567", Xdg(ws_), folder_.Path(), folder_.Path() / "raw.bin");
  EXPECT_EQ(unreadable.code, CUPS_BACKEND_CANCEL);
  EXPECT_NE(unreadable.err.find("is not a kind of file that can be faxed"), std::string::npos) << unreadable.err;
  const Ran wrongArgs = RunAsCupsd({"45", UserName()}, "rixo:/0201234567", Xdg(ws_), folder_.Path());
  EXPECT_EQ(wrongArgs.code, CUPS_BACKEND_FAILED);
  EXPECT_NE(wrongArgs.err.find("Usage: rixo job-id user title copies options [file]"), std::string::npos);
}

}  // namespace
}  // namespace cups_backend
