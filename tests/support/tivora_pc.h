#pragma once
// TIVORA's step of the chain: the whole workstation with the monitor to be
// installed in it, either over the real CAS driver with an engine the test
// steps, or over a stand-in on INT 2Fh whose answers the test sets.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "monitor/installation.h"
#include "monitor/monitor_settings.h"
#include "platform/cas/engine/engine.h"
#include "tests/support/cas_stand_in.h"
#include "tests/support/workstation_pc.h"
#include "platform/cas/engine/instant_engine.h"

namespace support {

enum class CasChoice { kReal, kStandIn };

class TivoraPc : public WorkstationPc {
 public:
  explicit TivoraPc(CasChoice driver = CasChoice::kStandIn) : WorkstationPc(OptionsFor(driver)) {
    keys.SetIdleLimit(std::chrono::milliseconds(5000));
    if (driver == CasChoice::kStandIn) cas.Install(ws->Machine());
  }

  static rixo::HostOptions OptionsFor(CasChoice driver) {
    rixo::HostOptions options;
    options.noCas = driver == CasChoice::kStandIn;
    return options;
  }

  // TIVORA with a command line; with the stand-in, one parameter is needed
  // only when it says no driver is installed.
  pc::RunResult Install(const std::string& parameters = "") {
    return ws->Run(parameters.empty() ? "TIVORA" : "TIVORA " + parameters);
  }

  cas::InstantEngine& Engine() { return dynamic_cast<cas::InstantEngine&>(ws->Driver()->LineEngine()); }

  // Row n (1 or 2) of the status window's text area, its first 60 columns:
  // the row under the title, from the column after the frame's left side.
  std::string StatusLine(int n) const {
    const screen::CellScreen& shown = ws->Environment().Screen();
    for (int row = 0; row + n < shown.Rows(); ++row) {
      if (shown.RowText(row).find("Current Fax Status") == std::string::npos) continue;
      const std::string text = shown.RowText(row + n);
      const std::size_t frame = text.find_first_of("\xB3\xBA");
      if (frame == std::string::npos) return "<no frame>";
      return text.substr(frame + 1, 60);
    }
    return "<no status window>";
  }

  void HandOver(const std::string& document, const std::string& destination) {
    ASSERT_TRUE(CallEntry(monitor::kMonitorEntry,
                          {pc::CountedString<255>(document), pc::CountedString<255>(destination)}));
  }

  std::filesystem::path Fax(const std::string& name = "") const { return C("RIXO/FAX/" + name); }
  void WriteSettings(const monitor::MonitorSettings& settings) {
    WriteFile(Fax("DORIN.INI"), std::string(reinterpret_cast<const char*>(&settings), sizeof settings));
  }
  // A document file: its page list record (91 bytes) and what follows.
  void WriteDocument(const std::string& name, std::uint8_t count, const std::vector<std::string>& pages,
                     const std::string& after = "") {
    std::string record(91, '\0');
    record[0] = static_cast<char>(count);
    for (std::size_t i = 0; i < pages.size() && i < 10; ++i) {
      record[1 + 9 * i] = static_cast<char>(pages[i].size());
      record.replace(2 + 9 * i, pages[i].size(), pages[i]);
    }
    WriteFile(Fax(name), record + after);
  }
  std::string ControlFile() const { return ReadFile(Fax("ECFFTR.REC")); }
  bool ControlFileExists() const { return std::filesystem::exists(Fax("ECFFTR.REC")); }

  CasStandIn cas;
};

}  // namespace support
