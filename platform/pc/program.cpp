#include "platform/pc/program.h"

namespace pc {

void ProgramContext::RunExitChain() {
  while (!exitProcs_.empty()) {
    ExitProc proc = std::move(exitProcs_.back());
    exitProcs_.pop_back();
    try {
      proc();
    } catch (const ProgramExit& exit) {
      // An exit procedure that halts sets the code and the chain goes on.
      exitCode = exit.code;
    }
  }
}

void Halt(int code) { throw ProgramExit{code}; }

void KeepResident(int code) { throw ProgramResident{code}; }

}  // namespace pc
