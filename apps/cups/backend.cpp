#include "apps/cups/backend.h"

#include <cups/backend.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/cups/fax_job.h"
#include "apps/cups/printer_owner.h"

namespace cups_backend {

namespace {

// The descriptor `rixo send` reads the job from, as /dev/fd/3.
constexpr int kJobDescriptor = 3;

void Say(const char* level, const std::string& text) { std::cerr << level << ": " << text << std::endl; }

// An empty RIXO_PROGRAM counts as unset. The result goes to execv, which does not search PATH.
std::string RixoProgram() {
  const char* chosen = std::getenv("RIXO_PROGRAM");
  return chosen && *chosen ? chosen : RIXO_PROGRAM_PATH;
}

// The job's bytes in a file of the printer owner's that has no name: no
// copy is left anywhere when the job ends, is cancelled or killed.
class JobCopy {
 public:
  ~JobCopy() {
    if (fd_ >= 0) close(fd_);
  }
  std::string Take(int from) {
    fd_ = open("/tmp", O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0) {
      // A file system without unnamed files: the name goes at once.
      char pattern[] = "/tmp/rixo-fax-XXXXXX";
      fd_ = mkostemp(pattern, O_CLOEXEC);
      if (fd_ >= 0) unlink(pattern);
    }
    if (fd_ < 0) return std::string("cannot make a temporary file for the job: ") + std::strerror(errno);
    if (!Copy(from, fd_) || lseek(fd_, 0, SEEK_SET) != 0)
      return std::string("cannot copy the job: ") + std::strerror(errno);
    return "";
  }
  int Descriptor() const { return fd_; }

 private:
  static bool Copy(int from, int to) {
    char buffer[65536];
    while (true) {
      const ssize_t n = read(from, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) return true;
      for (ssize_t done = 0; done < n;) {
        const ssize_t w = write(to, buffer + done, static_cast<std::size_t>(n - done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += w;
      }
    }
  }
  int fd_ = -1;
};

// An exitCode of -1 means no exit status was had: pipe or fork failed, or a signal ended the
// program.
struct SendResult {
  int exitCode = -1;
  std::string output;
};

// The words of `rixo send`: every value checked, and "--" before the file,
// so that nothing of the job can become an option. A named destination
// goes as --to NAME NUMBER, which names no phone book entry.
std::vector<std::string> SendWords(const FaxJob& job, const std::string& id) {
  std::vector<std::string> args = {RixoProgram(), "send", "--id", id};
  if (!job.driveC.empty()) args.insert(args.end(), {"--drive", "C=" + job.driveC});
  if (!job.name.empty())
    args.insert(args.end(), {"--to", job.name, job.number, "--"});
  else
    args.insert(args.end(), {"--", job.number});
  args.push_back("/dev/fd/" + std::to_string(kJobDescriptor));
  return args;
}

[[noreturn]] void RunChild(std::vector<std::string> args, std::vector<std::string> env, int output, int job,
                           pid_t parent) {
  // A cancelled job (cupsd ends the backend) takes its send with it.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(127);
  dup2(output, 1);
  dup2(output, 2);
  if (job == kJobDescriptor)
    fcntl(job, F_SETFD, 0);
  else
    dup2(job, kJobDescriptor);
  closefrom(kJobDescriptor + 1);
  std::vector<char*> argv, envp;
  for (std::string& arg : args) argv.push_back(arg.data());
  for (std::string& entry : env) envp.push_back(entry.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  execve(argv[0], argv.data(), envp.data());
  std::cerr << "cannot run " << args[0] << ": " << std::strerror(errno) << "\n";
  _exit(127);
}

// `rixo send` run directly, no shell between, with the owner's clean
// environment only.
SendResult RunSend(const FaxJob& job, const std::string& id, int jobFd, const std::vector<std::string>& env) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child == 0) RunChild(SendWords(job, id), env, out[1], jobFd, parent);
  close(out[1]);
  SendResult result;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  result.exitCode = child > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// A job that cupsd sends again (it was retried, or cupsd was restarted
// while it ran) is the same request: it is never queued twice.
std::string RequestId(const char* jobId) {
  const char* printer = std::getenv("PRINTER");
  std::string id = std::string("cups-") + jobId + "-" + (printer ? printer : "");
  for (char& c : id)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '_';
  return id.substr(0, 64);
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
  const PrinterOwner owner = BecomePrinterOwner(job.owner);
  if (!owner.error.empty()) {
    Say("ERROR", owner.error);
    return CUPS_BACKEND_FAILED;
  }
  JobCopy copy;
  if (const std::string failed = copy.Take(input); !failed.empty()) {
    Say("ERROR", failed);
    return CUPS_BACKEND_FAILED;
  }
  // The job's user is only named: it is what the client said.
  Say("INFO", "Faxing to " + job.number + " from the workstation of " + job.owner + " (job " + argv[1] + " of " +
                  argv[2] + ")");
  const SendResult sent = RunSend(job, RequestId(argv[1]), copy.Descriptor(), owner.environment);
  std::istringstream lines(sent.output);
  for (std::string line; std::getline(lines, line);) Say(sent.exitCode == 0 ? "INFO" : "ERROR", line);
  return BackendExitCode(sent.exitCode);
}

}  // namespace cups_backend
