#pragma once
// One end's spandsp T.30 engine, set up as the end says (identification,
// error correction, modems, pages to send or a catch for pages received),
// and what it saw: connected, pages, the end. The simulated line and the
// modem line share it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/cas/records/codes.h"

struct t30_state_s;

namespace cas {

class PageFeed;
class PageCatch;

struct T30Moment {
  // kPageLost: receiving, a page the caller sent was asked for again and
  // never came whole.
  enum class What { kConnected, kPageSent, kPageReceived, kPageLost, kEnded };
  What what = What::kConnected;
  double seconds = 0;          // line time since the call began
  int pages = 0;               // kPageSent / kPageReceived: pages so far
  std::int32_t pageBytes = 0;  // kPageSent: the page's encoded image
  int bitRate = 0;             // kPageSent / kPageReceived: the modem's speed for it
  bool last = false;           // kPageReceived: the caller said it was its last
  int framesResent = 0;        // kPageSent / kPageReceived: error correction's frames sent again for it
  std::string remoteIdent;     // kConnected: as the other end gave it
};

// One end of a call: who it is and what it does with pages. An end sends
// when it has a feed or a file to send, and receives otherwise.
struct T30End {
  std::string ident;
  bool ecm = true;
  int lineSpeed = 14400;               // the fastest modem it offers
  PageFeed* feed = nullptr;            // pages drawn as the call reaches them
  int firstPage = 0;                   // of the feed
  std::filesystem::path standIn;       // the feed's stand-in TIFF
  std::filesystem::path sendFile;      // or a TIFF Class F file to send
  PageCatch* catcher = nullptr;        // pages received, as they arrive
  std::filesystem::path receiveFile;   // or a TIFF file they are kept in
  // Receiving without error correction: whether the nth page to come (1 =
  // the first, a page sent again counting anew) is asked for again (RTN)
  // however well it came. For tests; none asks only for spoilt pages.
  std::function<bool(int page)> refusePage;
};

// What a test may have the line do that no setting asks for.
struct LineHooks {
  // The end that receives a call without error correction asks for pages
  // again (T30End::refusePage): ours on a fax that rings in, the station's
  // on a send over the simulated exchange.
  std::function<bool(int page)> refusePage;
};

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
