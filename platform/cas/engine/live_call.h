#pragma once
// A call that runs as it happens: the engine hands it line time a slice at a
// time and the call tells the queue what the protocol did meanwhile. Pages
// are made when the call reaches them, so ending it costs no more than the
// slice on the line.
namespace cas {

class LiveCall {
 public:
  virtual ~LiveCall() = default;
  // Runs the call on for up to lineSeconds of line time; it stops sooner
  // when something the queue hears of happened (connected, a page
  // confirmed). False once the call has ended and said how.
  virtual bool Advance(double lineSeconds) = 0;
  // Tells the queue how far the call has got into what it is doing (connect
  // time, bytes of the page on the line). False when the event is no longer
  // running: the call has hung up.
  virtual bool ReportNow() = 0;
  // Line time since the call began.
  virtual double LineSeconds() const = 0;
  // A call on a real line runs at its own pace, whatever the time scale.
  virtual bool RealTime() const { return false; }
};

}  // namespace cas
