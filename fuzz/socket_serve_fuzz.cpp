// A request on the control socket as any local program may send it (the
// input, framed as the socket frames it), served by the real handlers of
// the running workstation: TIVORA resident with a document to hand over,
// the driver with its instant engine. Every request is answered; none may
// crash the workstation. Names with a folder in them are kept to the
// scratch folder, so that a request never reads the host's files.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "apps/rixo/commands.h"
#include "apps/rixo/control_protocol.h"
#include "fuzz/fuzz_workstation.h"
#include "platform/cas/engine/instant_engine.h"

namespace {

// The answer's far end, read and dropped, so that no reply waits on a full buffer.
class AnswerLine {
 public:
  AnswerLine() {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds_) != 0) __builtin_trap();
  }
  ~AnswerLine() {
    close(fds_[0]);
    close(fds_[1]);
  }
  int Server() const { return fds_[0]; }
  void Drain() const {
    char buffer[65536];
    while (read(fds_[1], buffer, sizeof buffer) > 0) {
    }
  }

 private:
  int fds_[2] = {-1, -1};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const rixo::Decoded<rixo::ControlRequest> decoded = rixo::DecodeRequest({data, data + size});
  if (decoded.state != rixo::DecodeState::Complete) return 0;
  rixo::ControlRequest request = decoded.value;
  for (std::string& word : request.words)
    for (char& c : word)
      if (c == '/') c = '_';
  fuzz::Workstation w;
  support::WriteFile(w.C() / "PAGE1.PAG", "a page of text\r\n");
  std::string pages(91, '\0');
  pages[0] = 1;
  pages[1] = 5;
  pages.replace(2, 5, "PAGE1");
  support::WriteFile(w.C() / "RIXO" / "FAX" / "LETTER.FAX", pages);
  w.Run("TIVORA", "");
  const AnswerLine line;
  // Twice: the second asks again what the first may have queued.
  for (int i = 0; i < 2; ++i) {
    rixo::ControlAnswer answer(line.Server());
    try {
      rixo::ServeRequest(*w.ws, request, answer);
    } catch (const screen::KeysExhausted&) {
      // an error box waits for a key
    }
    line.Drain();
  }
  if (cas::CasDriver* driver = w.ws->Driver())
    dynamic_cast<cas::InstantEngine&>(driver->LineEngine()).RunUntilIdle(2000);
  return 0;
}
