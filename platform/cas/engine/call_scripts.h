#pragma once
// The simulated exchange's scripts: each call (a send, a scan, a fax ringing
// in) becomes a script of steps with the line time each takes, and the
// runner applies the steps to the queue one at a time. Sends go so when no
// line runs them live (a copy on the fax device itself, a station that does
// not answer); scans always do.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/cas/engine/engine.h"
#include "platform/cas/scan/scan_source.h"
#include "platform/cas/settings/settings.h"

namespace cas {

struct LineStep {
  enum class Action { kReport, kBeginReceive, kStorePage, kFinish, kScan };
  Action action = Action::kReport;
  double lineSeconds = 0;        // on the line before the step happens
  bool onReceived = false;       // the received event rather than the task
  Progress progress;             // kReport
  Code status = kCompleted;      // kFinish
  std::vector<std::uint8_t> pcx; // kStorePage
  std::string remoteIdent;       // kBeginReceive
  std::string destinationName;   // kBeginReceive
  Caller caller;                 // kBeginReceive
};

using CallScript = std::deque<LineStep>;

// Dialling, connecting and page times made up from the settings' stations.
CallScript SendScript(const Job& job, const DriverSettings& settings);

// A scan reports it is under way and then takes the page from the feeder
// (kScan); the steps that deliver the page follow from what it gave.
CallScript ScanScript(const Job& job, const DriverSettings& settings);
CallScript ScanDelivery(const Job& job, const DriverSettings& settings, const ScanResult& scanned);
CallScript IncomingScript(const IncomingFax& fax, const DriverSettings& settings);

// A send that ends at once with code, no call made.
CallScript RefusedScript(Code code);

}  // namespace cas
