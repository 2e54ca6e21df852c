#pragma once
// A workstation for the monitor's tests: the headless host with TIVORA
// installed in it, either over the real CAS driver with an engine the test
// steps, or over a stand-in on INT 2Fh whose answers the test sets.
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "monitor/installation.h"
#include "monitor/monitor_settings.h"
#include "platform/cas/engine.h"
#include "queue/cas_call.h"
#include "tests/scenarios/scenario.h"

namespace monitor::testing {

// INT 2Fh, AH = 0CBh, answered as the test says; other AH values are not
// answered at all, as with no driver.
struct CasStandIn {
  bool installed = true;
  std::int16_t statusResult = 0;
  queue::EventStatus status{};
  std::int16_t submitAnswer = 7;
  std::vector<std::string> submitted;
  int statusCalls = 0;

  void Install(pc::Machine& machine) {
    machine.InstallInterrupt(queue::kCasInterrupt, [this, &machine](pc::RegisterRecord& r) {
      if (r.AH() != queue::kCasMultiplex) return;
      switch (r.AL()) {
        case queue::cas_function::kInstalled:
          if (installed) r.SetAL(0xFF);
          break;
        case queue::cas_function::kGetEventStatus:
          ++statusCalls;
          machine.Memory().Write(r.DS, r.DX, std::span<const std::uint8_t>(pc::BytesOf(status), sizeof status));
          r.AX = static_cast<std::uint16_t>(statusResult);
          r.BX = 12;
          break;
        case queue::cas_function::kSubmitTask:
          submitted.push_back(machine.Memory().ReadZ(r.DS, r.DX, 80));
          r.AX = static_cast<std::uint16_t>(submitAnswer);
          break;
        default:
          r.AX = static_cast<std::uint16_t>(-1);
      }
    });
  }
};

enum class Driver { kReal, kStandIn };

class MonitorBench : public scenario::Scenario {
 public:
  explicit MonitorBench(Driver driver = Driver::kStandIn) : scenario::Scenario(OptionsFor(driver)) {
    keys.SetIdleLimit(std::chrono::milliseconds(5000));
    if (driver == Driver::kStandIn) cas.Install(ws->Machine());
  }

  static rixo::HostOptions OptionsFor(Driver driver) {
    rixo::HostOptions options;
    options.noCas = driver == Driver::kStandIn;
    return options;
  }

  // TIVORA with a command line; with the stand-in, one parameter is needed
  // only when it says no driver is installed.
  pc::RunResult Install(const std::string& parameters = "") {
    return ws->Run(parameters.empty() ? "TIVORA" : "TIVORA " + parameters);
  }

  cas::InstantEngine& Engine() { return dynamic_cast<cas::InstantEngine&>(ws->Driver()->LineEngine()); }

  // What the keyboard module does while a program waits for a key: run its
  // background chain once. Then the screen as it shows.
  void Poll() {
    env::BackgroundProc chain;
    ws->Environment().Keyboard().GetBackgroundProc(chain);
    if (chain) chain();
    ws->Environment().Present();
  }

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

  bool EntryPresent(std::string_view name) { return ws->Environment().Services().EntryPresent(name); }

  // Calls a named entry as another program would.
  void CallEntry(std::string_view name, const env::EntryArgs& args = {}) {
    env::EntryProc entry;
    ws->Environment().Services().GetEntry(name, entry);
    ASSERT_TRUE(entry) << name;
    entry(args);
    ws->Environment().Present();
  }
  void HandOver(const std::string& document, const std::string& destination) {
    CallEntry(kMonitorEntry, {pc::CountedString<255>(document), pc::CountedString<255>(destination)});
  }

  std::filesystem::path Fax(const std::string& name = "") const { return C("RIXO/FAX/" + name); }
  void WriteSettings(const MonitorSettings& settings) {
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

// Byte helpers for expected records.
inline void PutByte(std::string& bytes, std::size_t at, std::uint8_t value) { bytes[at] = static_cast<char>(value); }
inline void PutWord(std::string& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}
inline void PutText(std::string& bytes, std::size_t at, const std::string& text) { bytes.replace(at, text.size(), text); }

}  // namespace monitor::testing
