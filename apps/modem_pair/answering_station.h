#pragma once
// A fax station on a Class 1 modem, for the far end of the modem pair in
// tests and benchmarks: it sets the modem up, answers the first ring and
// takes the pages with spandsp's T.30 through the Class 1 session, into a
// TIFF file. It runs on a thread of its own until the call ends or the
// station is destroyed.
#include <time.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/cas/lines/modem/class1_session.h"
#include "platform/cas/lines/modem/serial_port.h"

namespace modem_pair {

class AnsweringStation {
 public:
  AnsweringStation(std::string device, std::filesystem::path file, bool ecm)
      : device_(std::move(device)), file_(std::move(file)), ecm_(ecm), thread_([this] { Run(); }) {}
  ~AnsweringStation() {
    stop_ = true;
    thread_.join();
  }
  AnsweringStation(const AnsweringStation&) = delete;
  AnsweringStation& operator=(const AnsweringStation&) = delete;

  bool Ready() const { return ready_; }   // the modem is set up and waits for a ring
  bool Ended() const { return ended_; }
  cas::Code Result() const { return result_; }
  // Error correction's frames that came again, over all pages; once ended.
  int FramesResent() const { return resent_; }
  // Processor seconds the station's thread used; once ended.
  double CpuSeconds() const { return cpu_; }

 private:
  // Waits for a line holding word; what came after it stays in heard_.
  bool Await(cas::SerialPort& port, const std::string& word, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!stop_ && std::chrono::steady_clock::now() < until) {
      bool gone = false;
      heard_ += port.Read(20, gone);
      if (gone) return false;
      const std::size_t at = heard_.find(word);
      if (at != std::string::npos) {
        heard_.erase(0, at + word.size());
        return true;
      }
    }
    return false;
  }
  void Run() {
    cas::SerialPort port;
    std::string why;
    if (port.Open(device_, 115200, why) != cas::kOk) return End(cas::kBoardTimeout);
    for (const char* command : {"ATZ\r", "AT+FCLASS=1\r"}) {
      port.Write(command);
      if (!Await(port, "OK", 5)) return End(cas::kBoardTimeout);
    }
    ready_ = true;
    if (!Await(port, "RING", 600)) return End(cas::kCantGetThrough);
    port.Write("ATA\r");
    if (!Await(port, "CONNECT", 30)) return End(cas::kCantGetThrough);
    cas::T30End end;
    end.ident = "CLASS1 STATION";
    end.ecm = ecm_;
    end.receiveFile = file_;
    cas::Class1Session session(port, false, end);
    if (!session.Ready()) return End(cas::kAccessDenied);
    session.Feed(heard_);
    while (!stop_ && !session.Done()) {
      session.Run(0.05);
      for (const cas::T30Moment& m : session.TakeMoments())
        if (m.what == cas::T30Moment::What::kPageReceived) resent_ += m.framesResent;
    }
    if (stop_) session.HangUp();
    port.Write("ATH\r");
    End(session.Result());
  }
  void End(cas::Code code) {
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    cpu_ = used.tv_sec + used.tv_nsec / 1e9;
    result_ = code;
    ended_ = true;
  }

  std::string device_;
  std::filesystem::path file_;
  bool ecm_;
  std::string heard_;
  std::atomic<bool> stop_{false}, ready_{false}, ended_{false};
  std::atomic<cas::Code> result_{cas::kOk};
  std::atomic<int> resent_{0};
  std::atomic<double> cpu_{0};
  std::thread thread_;
};

}  // namespace modem_pair
