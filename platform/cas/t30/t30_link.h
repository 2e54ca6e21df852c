#pragma once
// Two spandsp fax endpoints joined back to back by an audio line
// (line_model.h): the simulated exchange's calls, and whole calls from file
// to file for tests. The line's clock is the count of audio samples, so a
// call runs as fast as the machine allows; the engine paces it.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/cas/records/codes.h"
#include "platform/cas/t30/line_model.h"
#include "platform/cas/t30/t30_watch.h"

namespace cas {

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
