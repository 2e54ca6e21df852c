// How long a submission takes while a call's progress is being written:
// the driver's queue in a folder of its own, one task on the line whose
// progress the engine's side reports every REPORT-MS (each report a new
// byte count, so each is written and flushed; 40 ms is about what a call
// with error correction reports), and tasks submitted one after another
// meanwhile, each timed from the call to its answer, which comes once the
// task is on disk. With FLUSH-MS, every queue file written also takes that
// long before it counts as flushed, as on a busy disk.
//   submit_during_calls [SUBMISSIONS [REPORT-MS [FLUSH-MS]]]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/cas/driver/event_queue.h"
#include "platform/cas/driver/queue_line.h"
#include "platform/cas/driver/dos_names.h"
#include "platform/dos/temp_folder.h"
#include "platform/host/durable_file.h"

namespace {

using Clock = std::chrono::steady_clock;

cas::Event Task() {
  cas::Event event;
  event.header.kind = cas::kKindSend;
  event.header.fileCount = 1;
  event.header.dialString.Assign("5551234");
  event.header.destinationName.Assign("Bench");
  cas::FileTransferRecord file{};
  file.path.Assign("C:\\A.TXT");
  event.files.push_back(file);
  return event;
}

double Percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(share * static_cast<double>(values.size())))];
}

}  // namespace

int main(int argc, char** argv) {
  const int submissions = argc > 1 ? std::atoi(argv[1]) : 200;
  const int reportMs = argc > 2 ? std::atoi(argv[2]) : 40;
  const int flushMs = argc > 3 ? std::atoi(argv[3]) : 0;
  dos::TempFolder folder("submit-bench");
  std::filesystem::create_directories(folder.Path() / "CAS" / "QUEUE");
  std::ofstream(folder.Path() / "A.TXT") << "a line\r\n";
  pc::Clock clock;
  dos::DriveMap drives;
  drives.Map('C', folder.Path());
  cas::DriverSettings settings;
  cas::EventQueue queue(clock, drives, settings, "C:\\CAS\\QUEUE\\", folder.Path() / "CAS" / "QUEUE");
  queue.Open();
  cas::QueueLine engineSide(queue);
  if (flushMs > 0)
    queue.SetWriter([flushMs](const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
      std::this_thread::sleep_for(std::chrono::milliseconds(flushMs));
      return host::WriteWhole(file, bytes.data(), bytes.size());
    });
  queue.Submit(Task());
  const std::optional<cas::Job> job = engineSide.TakeDueJob();
  if (!job) {
    std::fprintf(stderr, "submit_during_calls: no task went on the line\n");
    return 1;
  }
  std::atomic<bool> done{false};
  std::atomic<int> reports{0};
  std::thread line([&] {
    cas::Progress progress;
    progress.status = cas::kSending;
    progress.totalPages = 10;
    while (!done) {
      progress.fileBytes += 512;
      engineSide.Report(job->handle, progress);
      ++reports;
      std::this_thread::sleep_for(std::chrono::milliseconds(reportMs));
    }
  });
  std::vector<double> took;
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < submissions; ++i) {
    const Clock::time_point before = Clock::now();
    if (queue.Submit(Task()) <= 0) std::fprintf(stderr, "submit_during_calls: a submission was refused\n");
    took.push_back(std::chrono::duration<double, std::milli>(Clock::now() - before).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  done = true;
  line.join();
  std::printf("submissions %d, a report every %d ms (%.0f a second written), flush %d ms\n", submissions, reportMs,
              reports / seconds, flushMs);
  std::printf("submission ms: median %.2f  p99 %.2f  max %.2f\n", Percentile(took, 0.5), Percentile(took, 0.99),
              Percentile(took, 1.0));
  return 0;
}
