#pragma once
// PRAVEN's process current on a PC with DOS (and, on request, the RIXO
// environment), the clock held at the test date, and its work folders
// C:\FAX\, C:\FAX\DOC\ and C:\FAX\GROUP\ made and set; on INT 2Fh, on request,
// a recording stand-in or the real driver with an engine the test steps.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/environment.h"
#include "frontend/praven_data.h"
#include "platform/cas/driver/cas_driver.h"
#include "platform/pc/machine.h"
#include "tests/support/environment_pc.h"
#include "tests/support/record_bytes.h"
#include "tests/support/test_date.h"
#include "platform/cas/engine/instant_engine.h"

namespace support {

using Bytes = std::vector<std::uint8_t>;

class PravenPc : public EnvironmentPc {
 public:
  explicit PravenPc(bool withEnvironment = false)
      : EnvironmentPc("praven-test", withEnvironment ? WithEnvironment::kInstalled : WithEnvironment::kNone) {
    machine.Clock().SetFixed(kTestDate);
    StartProgram("PRAVEN");
    if (withEnvironment) common::StartEnvironment();
    frontend::PravenData& praven = Data();
    praven.FaxDir = std::string_view("C:\\FAX\\");
    praven.DocDir = std::string_view("C:\\FAX\\DOC\\");
    praven.GroupDir = std::string_view("C:\\FAX\\GROUP\\");
    std::filesystem::create_directories(root / "FAX" / "DOC");
    std::filesystem::create_directories(root / "FAX" / "GROUP");
  }

  void MakeFile(std::string_view dosPath, const Bytes& bytes = {'x'}) const {
    WriteFile(HostPath(dosPath), std::string(bytes.begin(), bytes.end()));
  }
  Bytes FileBytes(std::string_view dosPath) const {
    const std::string bytes = ReadFile(HostPath(dosPath));
    return Bytes(bytes.begin(), bytes.end());
  }
  bool HostExists(std::string_view dosPath) const { return std::filesystem::exists(HostPath(dosPath)); }

  // The CAS driver as the host installs it, with the instant engine.
  void InstallCasDriver() {
    cas::InstallOptions options;
    options.engine = cas::EngineChoice::kInstant;
    cas::Installation installation = cas::InstallCasDriver(machine, drives, options);
    ASSERT_TRUE(installation.driver) << installation.message;
    driver_ = std::move(installation.driver);
    engine_ = dynamic_cast<cas::InstantEngine*>(&driver_->LineEngine());
    ASSERT_NE(engine_, nullptr);
  }
  cas::InstantEngine& LineEngine() { return *engine_; }

  // A driver stand-in on INT 2Fh that records every call and answers as told.
  void InstallRecordingDriver(std::function<void(pc::RegisterRecord&)> answer) {
    answer_ = std::move(answer);
    machine.InstallInterrupt(0x2F, [this](pc::RegisterRecord& regs) {
      calls_.push_back(regs);
      if (answer_) answer_(regs);
    });
  }
  // Answers as an installed driver: AL = 0FFh for the test, result for the rest.
  void InstallAnsweringDriver(std::int16_t result) {
    InstallRecordingDriver([result](pc::RegisterRecord& regs) {
      regs.AX = regs.AL() == 0 ? 0x00FF : static_cast<std::uint16_t>(result);
    });
  }
  std::vector<std::uint8_t> CallFunctions() const {
    std::vector<std::uint8_t> functions;
    for (const pc::RegisterRecord& r : calls_) functions.push_back(r.AL());
    return functions;
  }

  // PRAVEN's records, in its program's own data object as the program keeps them.
  frontend::PravenData& Data() const { return program->State<frontend::PravenData>(); }
  common::MessageLog& Log() const { return Data().messageLog; }

  const std::vector<pc::RegisterRecord>& Calls() const { return calls_; }

 protected:
  std::unique_ptr<cas::CasDriver> driver_;  // goes before the machine
  cas::InstantEngine* engine_ = nullptr;

 private:
  std::vector<pc::RegisterRecord> calls_;
  std::function<void(pc::RegisterRecord&)> answer_;
};

}  // namespace support
