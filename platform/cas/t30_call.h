#pragma once
// One fax call with real T.30 between two spandsp endpoints joined back to
// back: the caller sends a TIFF file, the answering station keeps what it
// receives as one. The line's clock is the count of audio samples, so a
// call of minutes runs in milliseconds; what happened comes back with the
// line time it happened at.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cas/codes.h"

namespace cas {

struct T30CallSpec {
  std::filesystem::path sendFile;     // TIFF Class F
  std::filesystem::path receiveFile;  // written by the answering station
  std::string localIdent;
  std::string remoteIdent;
  int dropDuringPage = 0;             // the line goes dead during this page (1 = the first); 0 never
};

struct T30Moment {
  enum class What { kConnected, kPageSent, kEnded };
  What what = What::kConnected;
  double seconds = 0;          // line time since the call began
  int pages = 0;               // kPageSent: pages sent so far
  std::int32_t pageBytes = 0;  // kPageSent: the page's encoded image
  std::string remoteIdent;     // kConnected: as the answering station gave it
};

struct T30Outcome {
  Code code = kOk;             // kCompleted, or the CAS code of how it ended
  std::vector<T30Moment> moments;
};

T30Outcome RunT30Call(const T30CallSpec& spec);

}  // namespace cas
