#pragma once
// A machine with DOS on a temporary folder as drive C:, and a program of
// the given command line current, for calling the runtime.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/dos/dos.h"
#include "platform/pc/machine.h"
#include "platform/rtl/rtl.h"

namespace rtl::testing {

class RtlTest : public ::testing::Test {
 protected:
  explicit RtlTest(const std::string& commandLine = "") {
    std::string pattern = (std::filesystem::temp_directory_path() / "rtl-test-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    drives.Map('C', root);
    dos::InstallDos(machine, drives, console);
    machine.MasterEnvironment() = {"PATH=C:\\", "RIXO=C:\\RIXO"};
    program = &machine.NewProgram("TEST", commandLine);
    scope = std::make_unique<pc::ProgramScope>(*program);
  }
  ~RtlTest() override {
    scope.reset();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  void HostFile(const std::filesystem::path& relative, const std::string& bytes) {
    std::filesystem::create_directories((root / relative).parent_path());
    std::ofstream(root / relative, std::ios::binary) << bytes;
  }
  static std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path root;
  pc::Machine machine;
  dos::DriveMap drives;
  dos::BufferConsole console;
  pc::ProgramContext* program = nullptr;
  std::unique_ptr<pc::ProgramScope> scope;
};

}  // namespace rtl::testing
