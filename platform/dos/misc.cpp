// Drives, the DTA, interrupt vectors, date and time, version, PSP, and the
// end of a program.
#include "platform/dos/dos.h"
#include "platform/dos/functions.h"
#include "platform/dos/service.h"
#include "platform/pc/dos_date.h"

namespace dos {

namespace {

// A DOS date stamp counts the year in 7 bits from 1980, so the last one is 1980 + 127 = 2107.
constexpr int kFirstYear = 1980, kLastYear = 2107;

ErrorCode SelectDrive(Call& c) {
  // A drive that is not there leaves the current one as it was and is no error; a program notices
  // by asking for the current drive afterwards. The range test comes before the lookup.
  if (c.process && c.regs.DL() < 26 && c.drives.LookupDrive(c.regs.DL())) c.process->currentDrive = c.regs.DL();
  c.regs.SetAL(c.drives.LastDrive());
  return kNoError;
}

ErrorCode CurrentDrive(Call& c) {
  // Without a process the answer is 2, which is C:.
  c.regs.SetAL(c.process ? c.process->currentDrive : 2);
  return kNoError;
}

ErrorCode SetDta(Call& c) {
  if (!c.process) return kInvalidFunction;
  // Only the address is kept; the find services read and write the program's memory there when
  // they are called.
  c.process->dta = pc::MakeFar(c.regs.DS, c.regs.DX);
  return kNoError;
}

ErrorCode GetDta(Call& c) {
  if (!c.process) return kInvalidFunction;
  c.regs.ES = pc::SegmentOf(c.process->dta);
  c.regs.BX = pc::OffsetOf(c.process->dta);
  return kNoError;
}

ErrorCode SetVector(Call& c) {
  // Vectors belong to the machine, not to a process, so this works without one.
  c.machine.SetVector(c.regs.AL(), pc::MakeFar(c.regs.DS, c.regs.DX));
  return kNoError;
}

ErrorCode GetVector(Call& c) {
  const pc::FarPtr address = c.machine.Vector(c.regs.AL());
  c.regs.ES = pc::SegmentOf(address);
  c.regs.BX = pc::OffsetOf(address);
  return kNoError;
}

ErrorCode GetDate(Call& c) {
  const pc::DateTime now = c.machine.Clock().Now();
  c.regs.CX = static_cast<std::uint16_t>(now.year);
  c.regs.SetDH(static_cast<std::uint8_t>(now.month));
  c.regs.SetDL(static_cast<std::uint8_t>(now.day));
  c.regs.SetAL(static_cast<std::uint8_t>(now.dayOfWeek));
  return kNoError;
}

// Sets the clock to now with the fields change sets, moving it by the
// difference so that it goes on running from there. AL tells whether the
// fields asked for were valid; invalid ones change nothing.
template <class Change>
ErrorCode SetClockFields(Call& c, bool valid, Change change) {
  if (valid) {
    pc::Clock& clock = c.machine.Clock();
    const pc::DateTime now = clock.Now();
    pc::DateTime wanted = now;
    change(wanted);
    // Both times go through ToEpoch, so only the changed fields make a difference. Setting 01:00
    // when it is 23:00 moves the clock by -22 * 3600 = -79200 seconds: the date stays the same.
    clock.Advance(std::chrono::seconds(pc::Clock::ToEpoch(wanted) - pc::Clock::ToEpoch(now)));
  }
  c.regs.SetAL(valid ? 0x00 : 0xFF);
  return kNoError;
}

ErrorCode SetDate(Call& c) {
  const int year = c.regs.CX, month = c.regs.DH(), day = c.regs.DL();
  // The month is tested before DaysInMonth is asked about it. 29 February 1999 fails the last
  // test, as that month has 28 days: AL becomes FFh, the clock is left alone and carry stays
  // clear.
  const bool valid = year >= kFirstYear && year <= kLastYear && month >= 1 && month <= 12 && day >= 1 &&
                     day <= pc::DaysInMonth(year, month);
  return SetClockFields(c, valid, [&](pc::DateTime& wanted) {
    wanted.year = year;
    wanted.month = month;
    wanted.day = day;
  });
}

ErrorCode GetTime(Call& c) {
  const pc::DateTime now = c.machine.Clock().Now();
  c.regs.SetCH(static_cast<std::uint8_t>(now.hour));
  c.regs.SetCL(static_cast<std::uint8_t>(now.minute));
  c.regs.SetDH(static_cast<std::uint8_t>(now.second));
  c.regs.SetDL(static_cast<std::uint8_t>(now.hundredths));
  return kNoError;
}

ErrorCode SetTime(Call& c) {
  const int hour = c.regs.CH(), minute = c.regs.CL(), second = c.regs.DH(), hundredths = c.regs.DL();
  // The registers are unsigned bytes, so upper limits are enough. Hundredths are only checked; the
  // clock is moved by whole seconds.
  const bool valid = hour < 24 && minute < 60 && second < 60 && hundredths < 100;
  return SetClockFields(c, valid, [&](pc::DateTime& wanted) {
    wanted.hour = hour;
    wanted.minute = minute;
    wanted.second = second;
  });
}

ErrorCode Version(Call& c) {
  c.regs.SetAL(kVersionMajor);
  c.regs.SetAH(kVersionMinor);
  c.regs.BX = 0;
  c.regs.CX = 0;
  return kNoError;
}

ErrorCode GetPsp(Call& c) {
  if (!c.process) return kInvalidFunction;
  c.regs.BX = c.process->pspSegment;
  return kNoError;
}

ErrorCode Terminate(Call& c) {
  if (!c.process) return kInvalidFunction;
  // Serves both 00h and 4Ch, told apart by AH: 00h has no exit code, so whatever AL holds is
  // ignored and 0 is used. No return follows, so pc::Halt must not come back.
  pc::Halt(c.regs.AH() == function::kTerminate ? 0 : c.regs.AL());
}

}  // namespace

void AddMiscServices(ServiceTable& table) {
  table[function::kTerminate] = Terminate;
  table[function::kSelectDrive] = SelectDrive;
  table[function::kCurrentDrive] = CurrentDrive;
  table[function::kSetDta] = SetDta;
  table[function::kSetVector] = SetVector;
  table[function::kGetDate] = GetDate;
  table[function::kSetDate] = SetDate;
  table[function::kGetTime] = GetTime;
  table[function::kSetTime] = SetTime;
  table[function::kGetDta] = GetDta;
  table[function::kVersion] = Version;
  table[function::kGetVector] = GetVector;
  table[function::kExit] = Terminate;
  table[function::kGetPsp] = GetPsp;
}

}  // namespace dos
