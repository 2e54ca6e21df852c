// Whatever a local program sends on the control socket, the workstation
// answers it, a bad field with a usage error, and goes on serving.
#include "apps/rixo/control_client.h"
#include "tests/support/outside_commands.h"

namespace monitor {
namespace {

using OutsideRequests = support::OutsideCommands;
using namespace std::chrono_literals;

// Each case is one request put on the socket with rixo::Ask, and all go to the same installed
// monitor, one after another.
TEST_F(OutsideRequests, EveryBadFieldIsAUsageErrorAndTheNextRequestIsServed) {
  InstallWithPages();
  const std::string socket = rixo::ControlSocketPath(bench_.C()).path;
  struct Case {
    std::vector<std::string> words;
    // A fragment looked for anywhere in the error text, so "--ticket takes a whole number" also
    // matches the longer message that names the range.
    const char* says;
  } cases[] = {
      {{"call-in", "--ticket", "99999999999999999999"}, "--ticket takes a whole number from 1 to 4294967295"},
      {{"call-in", "--ticket", "abc"}, "--ticket takes a whole number"},
      {{"call-in", "--ticket", "1", "PAGE.PCX"}, "--ticket takes no FILE"},
      {{"call-in", "--ident", std::string(21, 'I'), "P.PCX"}, "--ident takes 1 to 20 characters"},
      {{"call-in", "--from"}, "--from needs a value"},
      {{"cancel", "abc"}, "HANDLE is the number of an event"},
      {{"cancel", "99999999999999999999"}, "HANDLE is the number of an event"},
      {{"cancel"}, "usage: rixo cancel"},
      {{"queue", "extra"}, "usage: rixo queue"},
      {{"queue", "--wait", "5"}, "unknown option --wait"},
      {{"handover", "LETTER"}, "usage: rixo handover"},
      {{"handover", "--frob", "LETTER", "1"}, "unknown option --frob"},
      {{"send", "1", "X"}, "does not know the command send"},
      {{}, "does not know the command (none)"},
  };
  for (const Case& c : cases) {
    // Ask blocks for up to ten seconds, so it runs on its own thread while this one goes on to
    // Wait. The lambda borrows c and socket, which outlive it because get() ends the exchange
    // within the same turn.
    std::future<rixo::Exchange> asked =
        std::async(std::launch::async, [&] { return rixo::Ask(socket, {c.words}, 10s); });
    Wait([&] { return asked.wait_for(0ms) == std::future_status::ready; });
    const rixo::Exchange got = asked.get();
    // Without an answer there is no reply to judge, so the test stops here.
    ASSERT_EQ(got.state, rixo::ExchangeState::Answered) << c.says;
    EXPECT_EQ(got.reply.exitCode, 2) << c.says;
    EXPECT_NE(got.reply.err.find(c.says), std::string::npos) << got.reply.err;
  }
  // After fourteen refusals a well-formed request must still succeed.
  EXPECT_EQ(Served("handover", {"LETTER", "5551234"}).code, 0);
}

}  // namespace
}  // namespace monitor
