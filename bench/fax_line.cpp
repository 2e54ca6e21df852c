// fax_line [PAGES] [--runs N] [--pair MODEM_PAIR [--speed N|max]]
// A call of PAGES text pages (10 by default) over each fax line, V.17 at
// 14400 bits a second with ECM at both ends: spandsp alone (its two fax
// endpoints back to back, nothing of ours between them, sending a TIFF file
// of the very pages the driver sends, header lines and all, with T.6 and
// then with T.4 two-dimensional coding), the driver's simulated line (pages
// drawn as the call reaches them, the live call), and, given the modem
// pair, the driver's Class 1 modem line through the pair to a Class 1
// station answering on its other side (spandsp's T.30 through the same
// Class 1 session). For each: line seconds to the sender's end of the call,
// wall seconds, CPU seconds of our end (and of the far end and the pair),
// and the real-time factor (line seconds per wall second); with --runs, the
// median of N runs of each line but the pair's.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <spandsp.h>

#include "apps/modem_pair/answering_station.h"
#include "platform/cas/engine/call_runner.h"
#include "platform/cas/pages/documents.h"
#include "platform/cas/pages/fax_tiff.h"
#include "platform/cas/pages/page_header.h"
#include "platform/cas/pages/page_length.h"
#include "platform/cas/engine/send_call.h"
#include "platform/cas/lines/line_factory.h"
#include "platform/cas/lines/simulated/simulated_exchange.h"
#include "platform/cas/lines/simulated/simulated_line.h"
#include "platform/cas/t30/t30_link.h"
#include "platform/cas/pages/text_page.h"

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
  double lineSeconds = 0, wall = 0, cpu = 0, farCpu = -1, pairCpu = -1;
  int code = 0;
  std::string pages = "-";  // pages the far end kept as drawn
};

std::string Figure(double value) {
  if (value < 0) return "-";
  char text[16];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

void Print(const Row& r) {
  std::printf("%-22s %8.1f %8.2f %8.2f %8s %8s %9.1f %5d %6s\n", r.line.c_str(), r.lineSeconds, r.wall, r.cpu,
              Figure(r.farCpu).c_str(), Figure(r.pairCpu).c_str(), r.lineSeconds / r.wall, r.code, r.pages.c_str());
}

// Keeps the reports of one job; the line folder for the simulated station.
class Sink : public cas::LineSink {
 public:
  explicit Sink(fs::path folder) : folder_(std::move(folder)) {}
  std::optional<cas::Job> job;
  cas::Progress last;
  cas::Code finished = 1;
  std::optional<cas::Job> TakeDueJob(cas::TaskChoice = cas::TaskChoice::kAll) override { return std::exchange(job, std::nullopt); }
  bool Report(std::uint16_t, const cas::Progress& p) override {
    last = p;
    return true;
  }
  void Finish(std::uint16_t, cas::Code status) override { finished = status; }
  std::uint16_t BeginReceive(const std::string&, const std::string&, const cas::Caller&) override { return 0; }
  bool StoreReceivedPage(std::uint16_t, const std::vector<std::uint8_t>&) override { return false; }
  fs::path LineFolder() const override { return folder_; }
  std::optional<pc::DateTime> ClockTime() const override { return kWhen; }
  static constexpr pc::DateTime kWhen{2027, 1, 4, 9, 30, 0};

 private:
  fs::path folder_;
};

// spandsp's two endpoints back to back, nothing else: the file's pages sent
// with the codings given (T30_SUPPORT_...), line seconds to the sender's end.
Row Spandsp(const std::string& name, const fs::path& send, const fs::path& receive, int codings) {
  struct Ends {
    fax_state_t* fax[2] = {nullptr, nullptr};
    bool done[2] = {false, false};
    int result = -1;
    ~Ends() {
      for (fax_state_t* f : fax)
        if (f) fax_free(f);
    }
  } ends;
  const auto start = std::chrono::steady_clock::now();
  const double cpu = Cpu();
  for (int i = 0; i < 2; ++i) {
    ends.fax[i] = fax_init(nullptr, i == 0);
    t30_state_t* t30 = fax_get_t30_state(ends.fax[i]);
    t30_set_ecm_capability(t30, 1);
    t30_set_supported_modems(t30, T30_SUPPORT_V17 | T30_SUPPORT_V29 | T30_SUPPORT_V27TER);
    t30_set_supported_compressions(t30, codings);
    t30_set_phase_e_handler(
        t30,
        [](t30_state_t*, void* user, int result) {
          auto* e = static_cast<Ends*>(user);
          e->result = e->done[0] ? e->result : result;
          e->done[e->done[0] ? 1 : 0] = true;
        },
        &ends);
  }
  t30_set_tx_file(fax_get_t30_state(ends.fax[0]), send.c_str(), -1, -1);
  t30_set_rx_file(fax_get_t30_state(ends.fax[1]), receive.c_str(), -1);
  long samples = 0, sent = -1;
  std::int16_t a[160], b[160];
  while (!(ends.done[0] && ends.done[1]) && samples < 8000L * 3600) {
    const int na = fax_tx(ends.fax[0], a, 160), nb = fax_tx(ends.fax[1], b, 160);
    std::fill(a + na, a + 160, 0);
    std::fill(b + nb, b + 160, 0);
    fax_rx(ends.fax[1], a, 160);
    fax_rx(ends.fax[0], b, 160);
    samples += 160;
    if (sent < 0 && ends.done[0]) sent = samples;
  }
  Row r{name};
  r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.cpu = Cpu() - cpu;
  r.lineSeconds = (sent < 0 ? samples : sent) / 8000.0;
  r.code = ends.result == T30_ERR_OK ? 0 : -ends.result;
  return r;
}

cas::Job BenchJob(const fs::path& folder) {
  cas::Job job;
  job.handle = 1;
  job.dialString = "T0201234567";
  job.files = {{folder / "DOC.TXT", 0}};
  return job;
}

// The driver's live call over the simulated line, run to its end; its line
// time less the dialling, to the end of our T.30.
Row SimulatedCall(const std::string& name, const fs::path& folder, const cas::DriverSettings& settings) {
  Sink sink(folder);
  const cas::Job job = BenchJob(folder);
  const auto start = std::chrono::steady_clock::now();
  const double cpu = Cpu();
  const cas::LineChoice line = cas::MakeLine(settings);
  std::unique_ptr<cas::LiveCall> call = cas::StartSend(*line.line, sink, job, settings).call;
  while (call && call->Advance(3600)) {
  }
  Row r{name};
  r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.cpu = Cpu() - cpu;
  r.lineSeconds = call ? call->LineSeconds() - cas::kDialSeconds : 0;
  r.code = sink.finished;
  return r;
}

Row DriverCall(const std::string& name, const fs::path& folder, const cas::DriverSettings& settings, double slice,
               pid_t other) {
  Sink sink(folder);
  sink.job = BenchJob(folder);
  cas::CallRunner runner(sink, settings, cas::MakeLine);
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
  if (other > 0) r.pairCpu = ChildCpu(other) - otherCpu;
  r.lineSeconds = r.wall;
  r.code = sink.finished;
  return r;
}

// A program beside the benchmark, its standard output into output.
pid_t Spawn(std::vector<std::string> args, const fs::path& output) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The line seconds of calls the pair told at its end.
double PairCallSeconds(const fs::path& output) {
  std::ifstream in(output);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("call seconds ", 0) == 0) return std::stod(line.substr(13));
  return 0;
}

// How many of the pages in file are the ones the driver drew and sent,
// header lines and all.
int PagesAsSent(const fs::path& file, const fs::path& sent) {
  const auto kept = cas::ReadFaxTiff(file);
  const auto drawn = cas::ReadFaxTiff(sent);
  if (!kept || !drawn) return 0;
  int same = 0;
  for (std::size_t p = 0; p < kept->size() && p < drawn->size(); ++p) {
    const cas::Bitmap& a = (*kept)[p];
    const cas::Bitmap& b = (*drawn)[p];
    same += a == b;
  }
  return same;
}

// The run of the median CPU time of runs runs.
Row Median(int runs, const std::function<Row()>& run) {
  std::vector<Row> rows;
  for (int i = 0; i < runs; ++i) rows.push_back(run());
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.cpu < b.cpu; });
  return rows[rows.size() / 2];
}

void End(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  int pages = 10, runs = 1;
  std::string pair;
  std::string speed = "1";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--pair" && i + 1 < argc) pair = argv[++i];
    else if (arg == "--speed" && i + 1 < argc) speed = argv[++i];
    else if (arg == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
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
  std::printf("%d pages, ECM on, V.17 14400\n%-22s %8s %8s %8s %8s %8s %9s %5s %6s\n", pages, "line", "line s",
              "wall s", "cpu s", "far cpu", "pair cpu", "x real", "code", "pages");

  // The pages as the driver sends them, header lines and all, into a TIFF
  // file for spandsp alone.
  {
    const cas::RenderedPages rendered = cas::RenderDocuments({{folder / "DOC.TXT", 0}}, 60);
    const auto font = cas::PageFont("", 60);
    std::vector<cas::Bitmap> sent;
    for (std::size_t p = 0; p < rendered.pages.size(); ++p)
      sent.push_back(cas::UnderHeader(cas::PageHeaderBand({"", "", Sink::kWhen}, static_cast<int>(p) + 1, pages, font.get()),
                                      rendered.pages[p]));
    cas::WriteFaxTiff(folder / "SEND.TIF", sent);
  }
  const int t4 = T30_SUPPORT_T4_1D_COMPRESSION | T30_SUPPORT_T4_2D_COMPRESSION;
  Print(Median(runs, [&] {
    return Spandsp("spandsp alone, T.6", folder / "SEND.TIF", folder / "RECV.TIF", t4 | T30_SUPPORT_T6_COMPRESSION);
  }));
  Print(Median(runs, [&] { return Spandsp("spandsp alone, T.4 2-D", folder / "SEND.TIF", folder / "RECV.TIF", t4); }));
  cas::DriverSettings settings;
  settings.lineSpeed = 14400;
  Row simulated = Median(runs, [&] { return SimulatedCall("simulated line", folder, settings); });
  simulated.pages = std::to_string(PagesAsSent(cas::RemoteFile(folder, 1), folder / "SEND.TIF")) + "/" + std::to_string(pages);
  Print(simulated);

  if (!pair.empty()) {
    const pid_t pairPid = Spawn({pair, "--links", folder.string(), "--speed", speed}, folder / "pair.out");
    for (int i = 0; i < 250 && !fs::exists(folder / "modem-b"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Row r;
    {
      modem_pair::AnsweringStation station((folder / "modem-b").string(), folder / "STATION.TIF", true);
      for (int i = 0; i < 250 && !station.Ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      settings.line = {cas::LineKind::kModem, (folder / "modem-a").string()};
      r = DriverCall("modem pair, speed " + speed, folder, settings, 0.05, pairPid);
      for (int i = 0; i < 1500 && !station.Ended(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      r.farCpu = station.CpuSeconds();
      r.cpu -= r.farCpu;  // the station ran in this process
      if (station.Result() != cas::kCompleted) r.code = station.Result();
    }
    End(pairPid);
    r.lineSeconds = PairCallSeconds(folder / "pair.out");
    r.pages = std::to_string(PagesAsSent(folder / "STATION.TIF", folder / "SEND.TIF")) + "/" + std::to_string(pages);
    Print(r);
  }
  fs::remove_all(folder);
  return 0;
}
