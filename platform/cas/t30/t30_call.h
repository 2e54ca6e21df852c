#pragma once
// Fax calls with real T.30 between two spandsp endpoints joined back to back
// by an audio line (line_model.h). The line's clock is the count of audio
// samples, so a call runs as fast as the machine allows; the engine paces it.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/cas/records/codes.h"
#include "platform/cas/lines/simulated/line_model.h"
#include "platform/cas/t30/t30_pages.h"

struct t30_state_s;

namespace cas {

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

class T30Link {
 public:
  T30Link(const T30End& caller, const T30End& answerer, const LineType& line = {});
  ~T30Link();
  T30Link(const T30Link&) = delete;
  T30Link& operator=(const T30Link&) = delete;

  // False when an endpoint could not be made or had nothing to send.
  bool Ready() const;
  // 20 ms of audio both ways.
  void Step();
  // The line goes dead: silence both ways from now on.
  void Drop() { dropped_ = true; }
  bool Dropped() const { return dropped_; }
  // Ends the call at once, as a hang-up does.
  void HangUp();
  double Now() const;
  bool Done(bool caller) const;
  // The CAS code of how that end's call ended.
  Code Result(bool caller) const;
  // What that end saw since the last time it was asked.
  std::vector<T30Moment> TakeMoments(bool caller);

  struct End;

 private:
  std::unique_ptr<End> caller_, answerer_;
  std::unique_ptr<LineModel> toAnswerer_, toCaller_;
  long samples_ = 0;
  bool dropped_ = false;
};

struct T30CallSpec {
  std::filesystem::path sendFile;     // TIFF Class F
  std::filesystem::path receiveFile;  // written by the answering station
  std::string localIdent;
  std::string remoteIdent;
  int dropDuringPage = 0;             // the line goes dead during this page (1 = the first); 0 never
  bool ecm = false;
  LineType line;
};

struct T30Outcome {
  Code code = kOk;             // kCompleted, or the CAS code of how it ended
  std::vector<T30Moment> moments;
};

// A whole call from file to file, run to its end.
T30Outcome RunT30Call(const T30CallSpec& spec);

// Seconds into a page at which a line that fails during it goes dead.
inline constexpr double kDropAfter = 3.0;

}  // namespace cas
