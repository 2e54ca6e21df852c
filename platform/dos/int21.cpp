/*
 * Routes the DOS interrupt to its services. The table is built once and indexed by AH; each
 * interrupt wraps the registers and the current program in a Call, runs the service and turns its
 * error code into carry and AX.
 */
#include "platform/dos/dos.h"
#include "platform/dos/service.h"

namespace dos {

namespace {

ServiceTable MakeTable() {
  ServiceTable table{};
  AddFileServices(table);
  AddDirectoryServices(table);
  AddFindServices(table);
  AddConsoleServices(table);
  AddMiscServices(table);
  AddMemoryServices(table);
  return table;
}

}  // namespace

pc::FarPtr InstallDos(pc::Machine& machine, DriveMap& drives, Console& console) {
  static const ServiceTable table = MakeTable();
  // The handler holds references, so machine, drives and console must outlive it.
  return machine.InstallInterrupt(kDosVector, [&machine, &drives, &console](pc::RegisterRecord& regs) {
    Call call{machine, drives, console, regs, machine.CurrentProgram()};
    const Service service = table[regs.AH()];
    const ErrorCode error = service ? service(call) : kInvalidFunction;
    regs.SetCarry(error != kNoError);
    // On success AX stays as the service left it, since it may carry a result.
    if (error != kNoError) regs.AX = error;
  });
}

}  // namespace dos
