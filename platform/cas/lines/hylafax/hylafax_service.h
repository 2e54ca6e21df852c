#pragma once
// The fax server line at work, on a thread of its own: every turn (each
// hylafax-poll-seconds, or at once when the queue changes) it logs in when
// it must, lists the server's jobs once, hands the waiting sends to the
// server (send-later ones ahead, with their time), follows every job it
// has there through the engine's own send call, kills the jobs no task
// waits for any more, and takes a fax the server received for the
// workstation. A server that cannot be used is told as the line's
// trouble; the sends it has not had yet wait for their next try.
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/cas/engine/engine.h"
#include "platform/cas/engine/fax_line.h"
#include "platform/cas/engine/live_call.h"
#include "platform/cas/lines/hylafax/hylafax_board.h"
#include "platform/cas/lines/hylafax/hylafax_intake.h"

namespace cas::hylafax {

class Service : public LineService {
 public:
  // slot: where the line finds the service while it runs.
  Service(const DriverSettings& settings, FaxLine& line, LineSink& sink, Service** slot);
  ~Service() override;
  void Start();
  void Wake() override;
  // The call of a send the service started (FaxLine::Dial).
  std::unique_ptr<FaxCall> Dial(const Job& job, const OutgoingPages& pages, const std::filesystem::path& folder);

 private:
  void Run();
  void Turn();
  void Start(const Job& job);
  // Kills the workstation's jobs that no waiting or running task refers to
  // (a task cancelled while the server could not be told).
  void Reap();

  DriverSettings settings_;
  FaxLine& line_;
  LineSink& sink_;
  Service** slot_;
  std::filesystem::path folder_;
  std::atomic<bool> stop_{false};
  ServerBoard board_;
  Intake intake_;
  std::list<std::unique_ptr<LiveCall>> calls_;
  std::mutex mutex_;
  std::condition_variable woken_;
  bool wake_ = false;
  std::thread thread_;
};

}  // namespace cas::hylafax
