#pragma once
// One end's spandsp T.30 engine, set up as the end says (identification,
// error correction, modems, pages to send or a catch for pages received),
// and what it saw: connected, pages, the end. The simulated line and the
// modem line share it.
#include <functional>
#include <vector>

#include "platform/cas/records/codes.h"
#include "platform/cas/t30/t30_call.h"

struct t30_state_s;

namespace cas {

class T30Watch {
 public:
  // now: the line time of the call, for the moments.
  explicit T30Watch(std::function<double()> now) : now_(std::move(now)) {}
  T30Watch(const T30Watch&) = delete;
  T30Watch& operator=(const T30Watch&) = delete;

  // False when the end has nothing it can send.
  bool SetUp(t30_state_s* t30, const T30End& end, const char* logTag);
  bool Done() const { return done_; }
  void MarkDone() { done_ = true; }
  // The CAS code of how the call ended; dropped: the line went dead.
  Code Result(bool dropped) const;
  std::vector<T30Moment> TakeMoments();

 private:
  // A frame this end sent: the catch goes on the page decoder.
  void Sent(t30_state_s* t30);
  static int OnPhaseB(t30_state_s* t30, void* user, int);
  static int OnPhaseD(t30_state_s* t30, void* user, int);
  static void OnPhaseE(t30_state_s*, void* user, int result);
  static void OnFrame(t30_state_s* t30, void* user, int incoming, const std::uint8_t* frame, int len);
  bool Sending() const { return end_.feed || !end_.sendFile.empty(); }
  // A command from the caller after a page without error correction.
  void AfterPage(t30_state_s* t30, std::uint8_t* frame);
  void Lost();

  std::function<double()> now_;
  T30End end_;
  bool connected_ = false, done_ = false;
  bool lastPageIn_ = false;  // receiving: the caller's last page has come
  int pagesIn_ = 0;          // receiving: pages taken
  int arrived_ = 0;          // receiving: pages whose rows came, each sending counted
  bool refused_ = false;     // the last page to come was asked for again, and has not come since
  int lost_ = 0;             // pages asked for again that never came
  int result_ = 0;
  std::vector<T30Moment> moments_;
};

}  // namespace cas
