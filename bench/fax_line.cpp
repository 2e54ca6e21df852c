// fax_line [PAGES] [--pair MODEM_PAIR [--speed N]]
// A call of PAGES text pages (10 by default) over each fax line, with ECM:
// spandsp's two endpoints back to back on a TIFF file (the bare loopback),
// the driver's simulated line (pages drawn as the call reaches them, header
// lines, the live call), and, given the modem pair, the driver's Class 1
// modem line through the pair to efax answering. For each: line seconds,
// wall seconds, CPU seconds of this process (and of the pair), and the
// real-time factor (line seconds per wall second).
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/cas/call_runner.h"
#include "platform/cas/documents.h"
#include "platform/cas/fax_tiff.h"
#include "platform/cas/t30_call.h"
#include "platform/cas/t30_send.h"
#include "platform/cas/text_page.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

double Cpu() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double ChildCpu(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string field;
  double ticks = 0;
  for (int i = 1; stat >> field && i <= 15; ++i)
    if (i == 14 || i == 15) ticks += std::stod(field);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Row {
  std::string line;
  double lineSeconds = 0, wall = 0, cpu = 0, otherCpu = -1;
  int code = 0;
};

void Print(const Row& r) {
  std::printf("%-22s %8.1f %8.2f %8.2f %8s %9.1f %5d\n", r.line.c_str(), r.lineSeconds, r.wall, r.cpu,
              r.otherCpu < 0 ? "-" : std::to_string(r.otherCpu).substr(0, 5).c_str(), r.lineSeconds / r.wall, r.code);
}

// Keeps the reports of one job; the line folder for the simulated station.
class Sink : public cas::LineSink {
 public:
  explicit Sink(fs::path folder) : folder_(std::move(folder)) {}
  std::optional<cas::Job> job;
  cas::Progress last;
  cas::Code finished = 1;
  std::optional<cas::Job> TakeDueJob() override { return std::exchange(job, std::nullopt); }
  bool Report(std::uint16_t, const cas::Progress& p) override {
    last = p;
    return true;
  }
  void Finish(std::uint16_t, cas::Code status) override { finished = status; }
  std::uint16_t BeginReceive(const std::string&, const std::string&, const cas::Caller&) override { return 0; }
  bool StoreReceivedPage(std::uint16_t, const std::vector<std::uint8_t>&) override { return false; }
  fs::path LineFolder() const override { return folder_; }

 private:
  fs::path folder_;
};

Row DriverCall(const std::string& name, const fs::path& folder, const cas::DriverSettings& settings, double slice,
               pid_t other) {
  Sink sink(folder);
  cas::Job job;
  job.handle = 1;
  job.dialString = "T0201234567";
  job.files = {{folder / "DOC.TXT", 0}};
  sink.job = job;
  cas::CallRunner runner(sink, settings, cas::MakeT30Planner());
  const auto start = std::chrono::steady_clock::now();
  const double cpu = Cpu();
  const double otherCpu = other > 0 ? ChildCpu(other) : 0;
  runner.StartNext();
  double line = 0;
  while (!runner.Idle()) {
    runner.AdvanceLive(slice);
    line += slice;
  }
  Row r{name};
  r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.cpu = Cpu() - cpu;
  if (other > 0) r.otherCpu = ChildCpu(other) - otherCpu;
  r.lineSeconds = slice > 100 ? sink.last.connectSeconds + 12.0 : r.wall;  // dialling and hand-shake are not in the connect time
  r.code = sink.finished;
  return r;
}

pid_t Spawn(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

void End(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  int pages = 10;
  std::string pair;
  std::string speed = "1";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--pair" && i + 1 < argc) pair = argv[++i];
    else if (arg == "--speed" && i + 1 < argc) speed = argv[++i];
    else pages = std::max(1, std::atoi(argv[i]));
  }
  const fs::path folder = fs::temp_directory_path() / ("fax_line_bench_" + std::to_string(getpid()));
  fs::create_directories(folder);
  std::string text;
  for (int p = 1; p <= pages; ++p) {
    if (p > 1) text += "\f";
    for (int i = 0; i < 50; ++i) text += "Page " + std::to_string(p) + ", line " + std::to_string(i) + ": the quick brown fox jumps over the lazy dog.\r\n";
  }
  std::ofstream(folder / "DOC.TXT", std::ios::binary) << text;
  std::printf("%d pages, ECM on, V.17 14400\n%-22s %8s %8s %8s %8s %9s %5s\n", pages, "line", "line s", "wall s",
              "cpu s", "pair cpu", "x real", "code");

  // The bare loopback: the pages drawn beforehand, into a TIFF file.
  {
    const cas::RenderedPages rendered = cas::RenderDocuments({{folder / "DOC.TXT", 0}}, 60);
    cas::WriteFaxTiff(folder / "SEND.TIF", rendered.pages);
    cas::T30CallSpec spec;
    spec.sendFile = folder / "SEND.TIF";
    spec.receiveFile = folder / "RECV.TIF";
    spec.ecm = true;
    const auto start = std::chrono::steady_clock::now();
    const double cpu = Cpu();
    const cas::T30Outcome outcome = cas::RunT30Call(spec);
    Row r{"spandsp loopback"};
    r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.cpu = Cpu() - cpu;
    r.lineSeconds = outcome.moments.back().seconds;
    r.code = outcome.code;
    Print(r);
  }
  cas::DriverSettings settings;
  settings.lineSpeed = 14400;
  Print(DriverCall("simulated line", folder, settings, 3600, 0));

  if (!pair.empty()) {
    const pid_t pairPid = Spawn({pair, "--links", folder.string(), "--speed", speed});
    for (int i = 0; i < 250 && !fs::exists(folder / "modem-b"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const pid_t efax = Spawn({"/usr/bin/efax", "-d", (folder / "modem-b").string(), "-o1", "-iS0=1", "-w", "-r",
                              (folder / "recv").string(), "-v", "e"});
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    settings.modemDevice = (folder / "modem-a").string();
    Row r = DriverCall("modem pair x" + speed, folder, settings, 0.05, pairPid);
    r.lineSeconds = r.wall * std::stod(speed);
    Print(r);
    End(efax);
    End(pairPid);
  }
  fs::remove_all(folder);
  return 0;
}
