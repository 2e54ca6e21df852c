/*
 * Builds the simulated machine in its constructor and removes the temporary folder in its
 * destructor. Construction runs in a fixed order: drives, then screen and DOS, then the clock,
 * then the program and its scope, and last the program's settings and folders. Tests place and
 * read files by DOS path through Host, and can put a fake CAS driver on INT 2Fh whose calls are
 * kept in calls_.
 */
#pragma once
// A PC for the queue and configuration tests: DOS on a fresh temporary
// folder as drive C:, PRAVEN's process current, the clock held still, and on
// request the RIXO environment over a headless screen with scripted keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/environment.h"
#include "platform/bios/bios.h"
#include "platform/dos/console.h"
#include "platform/dos/dos.h"
#include "platform/dos/drive_map.h"
#include "platform/env/environment.h"
#include "platform/pc/machine.h"
#include "platform/screen/headless.h"
#include "queue/praven_data.h"

namespace queue::testing {

using Bytes = std::vector<std::uint8_t>;

class PravenPc {
 public:
  // Without the environment DOS writes to a buffer console, and term_ and environment_ stay null.
  explicit PravenPc(bool withEnvironment = false) : root_(FreshFolder()) {
    drives_.Map('C', root_);
    if (withEnvironment) {
      term_ = std::make_unique<screen::HeadlessFrontEnd>();
      // The environment works on the front end made just before, so that one must exist first and
      // outlive it.
      environment_ = std::make_unique<env::Environment>(*term_);
      environment_->Install(machine_);
      bios::InstallBios(machine_, environment_->BiosDevices());
      dos::InstallDos(machine_, drives_, environment_->Console());
    } else {
      dos::InstallDos(machine_, drives_, console_);
    }
    // 3 April 2026, 09:07:30, set before a program exists so that no stamp can come from the
    // host's clock.
    machine_.Clock().SetFixed(pc::DateTime{2026, 4, 3, 9, 7, 30});
    program_ = &machine_.NewProgram("PRAVEN", "");
    // Makes the new program current; the environment start and the settings below come after it
    // because they act for the current program.
    scope_ = std::make_unique<pc::ProgramScope>(*program_);
    if (withEnvironment) common::StartEnvironment();
    PravenData& praven = Praven();
    praven.FaxDir = std::string_view("C:\\FAX\\");
    praven.DocDir = std::string_view("C:\\FAX\\DOC\\");
    praven.GroupDir = std::string_view("C:\\FAX\\GROUP\\");
    std::filesystem::create_directories(root_ / "FAX" / "DOC");
    std::filesystem::create_directories(root_ / "FAX" / "GROUP");
  }
  ~PravenPc() {
    // Leaves the program while the machine still exists, before its files are removed.
    scope_.reset();
    std::error_code ignored;
    // The error code form reports a failed removal instead of throwing out of a destructor.
    std::filesystem::remove_all(root_, ignored);
  }

  // "C:\FAX\DOC\A.TXT" as a host path.
  std::filesystem::path Host(std::string_view dosPath) const {
    std::filesystem::path path = root_;
    // Drops the drive and its backslash, so the path must be absolute and at least three
    // characters long; a shorter one throws. The letter is not looked at: the result lies under
    // root_ for other drives too.
    std::string rest(dosPath.substr(3));
    // Adds one part per turn: FAX\DOC\A.TXT adds FAX, DOC and A.TXT. Empty parts from a doubled or
    // closing backslash are skipped, and "C:\" alone gives the root. Letter case is kept, which
    // matters on a host that tells cases apart.
    for (std::size_t at = 0; at <= rest.size();) {
      const std::size_t end = std::min(rest.find('\\', at), rest.size());
      if (end > at) path /= rest.substr(at, end - at);
      at = end + 1;
    }
    return path;
  }
  // Makes missing folders on the way and replaces a file that is already there.
  void MakeFile(std::string_view dosPath, const Bytes& bytes = {'x'}) const {
    std::filesystem::create_directories(Host(dosPath).parent_path());
    std::ofstream out(Host(dosPath), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // A missing file reads as empty, just like a file of no bytes; HostExists tells them apart.
  Bytes FileBytes(std::string_view dosPath) const {
    std::ifstream in(Host(dosPath), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  bool HostExists(std::string_view dosPath) const { return std::filesystem::exists(Host(dosPath)); }

  // A driver stand-in on INT 2Fh that records every call and answers as told.
  void InstallRecordingDriver(std::function<void(pc::RegisterRecord&)> answer) {
    answer_ = std::move(answer);
    // The call is stored before it is answered, so calls_ holds what the caller sent. Installing
    // again changes the answer but does not empty calls_.
    machine_.InstallInterrupt(0x2F, [this](pc::RegisterRecord& regs) {
      calls_.push_back(regs);
      if (answer_) answer_(regs);
    });
  }
  // Answers as an installed driver: AL = 0FFh for the test, result for the rest.
  void InstallAnsweringDriver(std::int16_t result) {
    // Function 00h is the installed test and needs AL = FFh; the other functions get the result,
    // with a negative one passed as its 16-bit pattern.
    InstallRecordingDriver([result](pc::RegisterRecord& regs) {
      regs.AX = regs.AL() == 0 ? 0x00FF : static_cast<std::uint16_t>(result);
    });
  }
  std::vector<std::uint8_t> CallFunctions() const {
    std::vector<std::uint8_t> functions;
    for (const pc::RegisterRecord& r : calls_) functions.push_back(r.AL());
    return functions;
  }

  pc::Machine& Machine() { return machine_; }
  dos::DriveMap& Drives() { return drives_; }
  pc::ProgramContext& Program() { return *program_; }
  // Valid only on a PC made with the environment, as is Environment(); otherwise the pointer is
  // null.
  screen::HeadlessFrontEnd& Term() { return *term_; }
  env::Environment& Environment() { return *environment_; }
  const std::vector<pc::RegisterRecord>& Calls() const { return calls_; }
  const std::filesystem::path& Root() const { return root_; }

 private:
  static std::filesystem::path FreshFolder() {
    // Two random numbers in the name keep test programs that run at the same time out of each
    // other's folders.
    std::random_device seed;
    const auto folder = std::filesystem::temp_directory_path() /
                        ("queue-test-" + std::to_string(seed()) + "-" + std::to_string(seed()));
    std::filesystem::create_directories(folder);
    return folder;
  }

  std::filesystem::path root_;
  pc::Machine machine_;
  dos::DriveMap drives_;
  dos::BufferConsole console_;
  std::unique_ptr<screen::HeadlessFrontEnd> term_;
  // Destroyed before term_, which it refers to, because members go in reverse order.
  std::unique_ptr<env::Environment> environment_;
  pc::ProgramContext* program_ = nullptr;
  std::unique_ptr<pc::ProgramScope> scope_;
  std::vector<pc::RegisterRecord> calls_;
  std::function<void(pc::RegisterRecord&)> answer_;
};

}  // namespace queue::testing
