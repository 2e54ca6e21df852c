#pragma once
// A machine with DOS on a temporary folder as drive C:, and a program of
// the given command line current, for calling the runtime.
#include <gtest/gtest.h>

#include <string>

#include "platform/dos/dos.h"
#include "platform/pc/machine.h"
#include "platform/rtl/rtl.h"
#include "tests/support/dos_pc.h"

namespace rtl::testing {

class RtlTest : public ::testing::Test, public support::DosPc {
 protected:
  explicit RtlTest(const std::string& commandLine = "") : DosPc("rtl-test") {
    machine.MasterEnvironment() = {"PATH=C:\\", "RIXO=C:\\RIXO"};
    StartProgram("TEST", commandLine);
  }
};

}  // namespace rtl::testing
