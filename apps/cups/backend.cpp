/*
 * Runs one CUPS print job as a fax, or lists the device kind when called without arguments.
 * RunBackend settles number and name first, opens the input, then becomes the job's owner. As that
 * user it copies the input to a temporary file, runs the send program on it and waits. The
 * program's output becomes log lines, and its exit code is translated for cupsd.
 */
#include "apps/cups/backend.h"

#include <cups/backend.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/cups/fax_job.h"
#include "apps/cups/job_owner.h"

namespace cups_backend {

namespace {

void Say(const char* level, const std::string& text) { std::cerr << level << ": " << text << std::endl; }

// An empty RIXO_PROGRAM counts as unset. The result goes to execv, which does not search PATH.
std::string RixoProgram() {
  const char* chosen = std::getenv("RIXO_PROGRAM");
  return chosen && *chosen ? chosen : RIXO_PROGRAM_PATH;
}

// The job's bytes in a file of the job owner's own, removed at the end.
class JobCopy {
 public:
  ~JobCopy() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  std::string Take(int from) {
    const char* tmp = std::getenv("TMPDIR");
    // TMPDIR may be a folder this user cannot write to, so /tmp is tried next. Only a failed
    // mkstemp moves on: once copying has begun, part of the input is used up.
    for (std::string folder : {std::string(tmp ? tmp : ""), std::string("/tmp")}) {
      if (folder.empty()) continue;
      std::string pattern = folder + "/rixo-fax-XXXXXX";
      const int fd = mkstemp(pattern.data());
      if (fd < 0) continue;
      // Set before copying, so that the destructor also removes a half-written file.
      path_ = pattern;
      const bool copied = Copy(from, fd);
      close(fd);
      return copied ? "" : std::string("cannot copy the job: ") + std::strerror(errno);
    }
    return "cannot make a temporary file for the job";
  }
  const std::string& Path() const { return path_; }

 private:
  static bool Copy(int from, int to) {
    char buffer[65536];
    while (true) {
      const ssize_t n = read(from, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) return true;
      // A write may take less than asked: of 65536 bytes it may take 40000, and the next round
      // writes the other 25536.
      for (ssize_t done = 0; done < n;) {
        const ssize_t w = write(to, buffer + done, static_cast<std::size_t>(n - done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += w;
      }
    }
  }
  std::string path_;
};

// An exitCode of -1 means no exit status was had: pipe or fork failed, or a signal ended the
// program.
struct SendResult {
  int exitCode = -1;
  std::string output;
};

// `rixo send` run directly, no shell between: nothing in the job's texts
// can become part of a command.
SendResult RunSend(const FaxJob& job, const std::string& file) {
  std::vector<std::string> args = {RixoProgram(), "send"};
  if (!job.driveC.empty()) args.insert(args.end(), {"--drive", "C=" + job.driveC});
  if (!job.name.empty()) args.insert(args.end(), {"--to", job.name});
  args.insert(args.end(), {job.number, file});
  int out[2];
  if (pipe(out) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    // These pointers lead into args, which must stay unchanged until execv.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Standard error is the pipe by now, so the parent receives this text as output.
    std::cerr << "cannot run " << args[0] << ": " << std::strerror(errno) << "\n";
    _exit(127);
  }
  // While the parent holds this end open, the read loop would never see the end of the output.
  close(out[1]);
  SendResult result;
  char buffer[4096];
  // Reading comes before waitpid, since a child blocked on a full pipe would never exit.
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  // After a failed fork child is -1, which waitpid would take as any child.
  while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  result.exitCode = child > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

int ListDevices() {
  std::cout << "direct rixo \"Unknown\" \"Fax through the RIXO fax workstation (rixo send)\"" << std::endl;
  return CUPS_BACKEND_OK;
}

}  // namespace

int RunBackend(int argc, char** argv) {
  if (argc == 1) return ListDevices();
  if (argc < 6 || argc > 7) {
    std::cerr << "Usage: rixo job-id user title copies options [file]" << std::endl;
    return CUPS_BACKEND_FAILED;
  }
  // Writing to a closed pipe now fails instead of ending the process before the temporary file is
  // removed.
  signal(SIGPIPE, SIG_IGN);
  const char* uri = cupsBackendDeviceURI(argv);
  const FaxJob job = FaxJobFor(uri ? uri : "", argv[5], argv[3]);
  if (!job.error.empty()) {
    Say("ERROR", job.error);
    return CUPS_BACKEND_CANCEL;
  }
  // The spooled file is cupsd's: it is opened before root is given up.
  const int input = argc == 7 ? open(argv[6], O_RDONLY | O_CLOEXEC) : 0;
  if (input < 0) {
    Say("ERROR", std::string("cannot open the job's file: ") + std::strerror(errno));
    return CUPS_BACKEND_FAILED;
  }
  if (const std::string refused = BecomeJobOwner(argv[2]); !refused.empty()) {
    Say("ERROR", refused);
    return CUPS_BACKEND_FAILED;
  }
  // Declared here so that the file belongs to the job's owner and outlasts RunSend; each return
  // below removes it.
  JobCopy copy;
  if (const std::string failed = copy.Take(input); !failed.empty()) {
    Say("ERROR", failed);
    return CUPS_BACKEND_FAILED;
  }
  Say("INFO", "Faxing to " + job.number);
  const SendResult sent = RunSend(job, copy.Path());
  std::istringstream lines(sent.output);
  for (std::string line; std::getline(lines, line);) Say(sent.exitCode == 0 ? "INFO" : "ERROR", line);
  return BackendExitCode(sent.exitCode);
}

}  // namespace cups_backend
