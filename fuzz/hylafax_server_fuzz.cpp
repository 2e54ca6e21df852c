// What a fax server says to the line: its replies on the control
// connection (greeting, logins, job commands, passive replies, multi-line
// states), its job and receive queue listings, its session logs, and the
// references an event keeps of its jobs. Input parts: the control stream,
// a job listing, a receive listing, a session log, a reference. The
// session's data connections are refused (no host to reach), so the
// passive replies are read and nothing is dialled. Nothing may crash,
// hang past its deadline or hand back a name outside the receive queue.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "platform/cas/lines/hylafax/hylafax_client.h"
#include "platform/cas/lines/hylafax/hylafax_codes.h"
#include "platform/cas/lines/hylafax/hylafax_intake.h"
#include "platform/cas/lines/hylafax/hylafax_jobs.h"
#include "platform/cas/lines/hylafax/hylafax_reference.h"

namespace hf = cas::hylafax;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> parts = fuzz::Parts(data, size, 5);
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) __builtin_trap();
  // All the server says is there at once; then it stops answering.
  const std::string& said = parts[0];
  std::size_t written = 0;
  while (written < said.size()) {
    const ssize_t n = write(pair[1], said.data() + written, said.size() - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  shutdown(pair[1], SHUT_WR);
  {
    hf::Client client(std::chrono::milliseconds(50));
    if (client.Attach(pair[0], "") && client.Login("fuzz", "secret")) {
      hf::JobRequest request;
      request.number = "5550100";
      request.tag = "fuzz-1-00000001";
      const std::vector<std::uint8_t> document(64, 0);
      int made = 0;
      hf::SubmitJob(client, request, document, &made);
      hf::FindJob(client, made);
      hf::ListReceived(client);
      hf::KillJob(client, made);
      client.Command("NOOP");
      client.Quit();
    }
  }
  close(pair[1]);
  for (const hf::JobState& job : hf::ParseJobs(parts[1])) {
    if (job.id <= 0) __builtin_trap();
    hf::FailureCode(job.status);
  }
  for (const hf::ReceivedFax& fax : hf::ParseReceived(parts[2])) {
    if (fax.file.empty() || fax.file[0] == '.' || fax.file.find('/') != std::string::npos) __builtin_trap();
    hf::NewOnServer(fax.mode);
  }
  if (const auto received = hf::ReceivedInLog(parts[3]))
    if (received->first.empty() || received->second.empty()) __builtin_trap();
  if (const std::optional<hf::JobReference> reference = hf::ParseReference(parts[4]))
    if (hf::ParseReference(hf::ReferenceText(*reference)) != reference) __builtin_trap();
  return 0;
}
