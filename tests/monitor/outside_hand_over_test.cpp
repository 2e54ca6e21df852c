// A document handed over from another shell: `rixo handover` reaches the
// resident monitor through the host's control socket, served while a
// program of the workstation waits for a key.
#include <gtest/gtest.h>

#include <future>
#include <sstream>

#include "apps/rixo/control_socket.h"
#include "apps/rixo/handover_command.h"
#include "common/environment.h"
#include "tests/monitor/monitor_bench.h"

namespace monitor {
namespace {

using testing::MonitorBench;
using namespace std::chrono_literals;

class OutsideHandOver : public ::testing::Test {
 protected:
  void SetUp() override {
    rixo::ControlServer::OpenResult opened = rixo::ControlServer::Open((c_.Path() / "rixo.sock").string());
    ASSERT_TRUE(opened.server) << opened.error;
    server_ = std::move(opened.server);
    rixo::ControlServer* server = server_.get();
    env::Environment& environment = bench_.ws->Environment();
    environment.SetOutsideService([server, &environment] { server->Serve(environment.Services()); });
    bench_.ws->Machine().AddProgram("WAITER", [] {
      common::StartCommonLibrary();
      pc::KeyText key = pc::kNoKey;
      common::Keyboard().ReadKeyText(key);
    });
  }

  // The command runs in its own thread, as in another shell, while the
  // workstation's program waits for a key until the command is answered.
  int Command(const std::string& document, const std::string& destination, std::string& err) {
    std::ostringstream out, errors;
    std::future<int> code = std::async(std::launch::async, [&] {
      return rixo::RunHandoverCommand({document, destination}, server_->Path(), 5s, out, errors);
    });
    while (code.wait_for(0ms) != std::future_status::ready) {
      bench_.keys.PushScript("x");
      bench_.ws->Run("WAITER");
    }
    const int result = code.get();
    err = errors.str();
    return result;
  }

  scenario::TempFolder c_;
  MonitorBench bench_;
  std::unique_ptr<rixo::ControlServer> server_;
};

TEST_F(OutsideHandOver, DocumentReachesTheMonitorAndIsSubmitted) {
  ASSERT_TRUE(bench_.Install().resident);
  MonitorBench::WriteFile(bench_.C("PAGE1.PAG"), "text");
  MonitorSettings s{};
  s.pageDirectory.Assign("C:\\");
  bench_.WriteSettings(s);
  bench_.CallEntry("INITFAX");
  bench_.WriteDocument("LETTER.FAX", 1, {"PAGE1"});

  std::string err;
  EXPECT_EQ(Command("LETTER", "5551234@Smith", err), 0) << err;
  ASSERT_EQ(bench_.cas.submitted, std::vector<std::string>{"C:\\RIXO\\FAX\\ECFFTR.REC"});
  const std::string file = bench_.ControlFile();
  ASSERT_EQ(file.size(), 383u + 128u);
  EXPECT_EQ(file.substr(12, 8), std::string("5551234") + '\0');
  EXPECT_EQ(file.substr(383 + 15, 13), std::string("C:\\PAGE1.PAG") + '\0');
  EXPECT_EQ(bench_.ws->Environment().SwitchLockDepth(), 0);
}

TEST_F(OutsideHandOver, WithoutTheMonitorTheCommandSaysSo) {
  std::string err;
  EXPECT_EQ(Command("LETTER", "1", err), 3);
  EXPECT_NE(err.find("TIVORA is not installed"), std::string::npos);
  EXPECT_TRUE(bench_.cas.submitted.empty());
}

}  // namespace
}  // namespace monitor
