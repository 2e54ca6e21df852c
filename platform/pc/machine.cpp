/*
 * Runs programs inside an emulated PC: each gets a slot of conventional memory with a PSP and an
 * environment block, its own heap, and a context that is current while it runs. Run looks a
 * program up in the table, builds its context through NewProgram, makes it current with a
 * ProgramScope and then ends it, unless it stays resident. Interrupts go through the vector table
 * in emulated memory to a far address, which FarSpace turns back into a host handler.
 */
#include "platform/pc/machine.h"
#include "platform/text/upper_case.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace pc {

namespace {

Machine* current = nullptr;

// Each process gets one 64 KiB slot of conventional memory: its PSP, its
// environment block and its transfer buffer.
constexpr std::uint16_t kSlotParagraphs = 0x1000;
constexpr std::size_t kSlots = 9;  // 1000h to 9FFFh: the 640 KiB a PC has
constexpr std::uint16_t kEnvironmentOffset = 0x10;  // paragraphs after the PSP
constexpr std::uint16_t kEnvironmentBytes = 0x800;
constexpr std::uint16_t kTransferOffset = 0x100;

}  // namespace

// Machines nest: each remembers the one current before it, so they must be destroyed in reverse
// order of making, or current would point at the wrong one.
Machine::Machine() : slotsInUse_(kSlots, false), previous_(current) { current = this; }

Machine::~Machine() { current = previous_; }

Machine& Machine::Current() {
  if (!current) throw std::logic_error("no machine");
  return *current;
}

bool Machine::HasCurrent() { return current != nullptr; }

// Each vector is four bytes, offset first: that of INT 21h has its offset at 84h and its segment
// at 86h.
FarPtr Machine::Vector(std::uint8_t number) const {
  const std::uint16_t at = static_cast<std::uint16_t>(number * 4);
  return MakeFar(memory_.Word(0, static_cast<std::uint16_t>(at + 2)), memory_.Word(0, at));
}

void Machine::SetVector(std::uint8_t number, FarPtr address) {
  const std::uint16_t at = static_cast<std::uint16_t>(number * 4);
  memory_.SetWord(0, at, OffsetOf(address));
  memory_.SetWord(0, static_cast<std::uint16_t>(at + 2), SegmentOf(address));
}

FarPtr Machine::InstallInterrupt(std::uint8_t number, InterruptProc handler) {
  // Read before SetVector overwrites it, since afterwards the address to chain to would be gone.
  const FarPtr previous = Vector(number);
  SetVector(number, far_.PublishInterrupt(std::move(handler)));
  return previous;
}

void Machine::CallInterrupt(FarPtr address, RegisterRecord& regs) {
  if (const InterruptProc* proc = far_.Interrupt(address)) (*proc)(regs);
}

void Machine::CallFarProc(FarPtr address, void* argument) {
  if (const FarProc* proc = far_.Proc(address)) (*proc)(argument);
}

void Machine::AddProgram(std::string_view name, ProgramMain main) { table_[text::UpperCase(name)] = std::move(main); }

bool Machine::HasProgram(std::string_view name) const { return table_.count(text::UpperCase(name)) != 0; }

std::uint16_t Machine::TakeSlot() {
  for (std::size_t i = 0; i < kSlots; ++i) {
    if (!slotsInUse_[i]) {
      slotsInUse_[i] = true;
      // Slot 0 starts at segment 1000h and slot 8 at 9000h, so the vectors at segment 0 lie below
      // every slot.
      return static_cast<std::uint16_t>((i + 1) * kSlotParagraphs);
    }
  }
  throw std::runtime_error("no conventional memory left for another program");
}

void Machine::SetUpProcess(ProgramContext& p) {
  const std::uint16_t psp = TakeSlot();
  p.pspSegment = psp;
  p.environmentSegment = static_cast<std::uint16_t>(psp + kEnvironmentOffset);
  p.transferSegment = static_cast<std::uint16_t>(psp + kTransferOffset);
  p.heap.Reset(heapBudget_);
  p.dta = MakeFar(psp, 0x80);

  // PSP: INT 20h at 0, the environment segment at 2Ch, the command tail at 80h.
  for (std::uint16_t i = 0; i < 0x100; ++i) memory_.SetByte(psp, i, 0);
  memory_.SetByte(psp, 0, 0xCD);
  memory_.SetByte(psp, 1, 0x20);
  memory_.SetWord(psp, 0x2C, p.environmentSegment);
  // A space and at most 125 characters make 126 bytes, from 81h to FEh, which leaves FFh, the last
  // byte of the PSP, for the closing 0Dh.
  const std::string tail = p.commandLine.empty() ? "" : " " + p.commandLine.substr(0, 125);
  memory_.SetByte(psp, 0x80, static_cast<std::uint8_t>(tail.size()));
  memory_.WriteText(psp, 0x81, tail);
  memory_.SetByte(psp, static_cast<std::uint16_t>(0x81 + tail.size()), 0x0D);

  // Environment block: NAME=VALUE strings, an empty one, a count, the path.
  std::uint16_t at = 0;
  for (const std::string& entry : environment_) {
    // Keeps 32 bytes back for the closing zero, the count and the path; the first entry that does
    // not fit ends the list, even if later ones are shorter.
    if (at + entry.size() + 1 >= kEnvironmentBytes - 32) break;
    memory_.WriteZ(p.environmentSegment, at, entry);
    at = static_cast<std::uint16_t>(at + entry.size() + 1);
  }
  memory_.SetByte(p.environmentSegment, at++, 0);
  memory_.SetWord(p.environmentSegment, at, 1);
  memory_.WriteZ(p.environmentSegment, static_cast<std::uint16_t>(at + 2), "C:\\" + p.name + ".EXE");
}

void Machine::EndProcess(ProgramContext& p) {
  // Undoes the sum in TakeSlot: segment 3000h gives index 2.
  slotsInUse_[p.pspSegment / kSlotParagraphs - 1] = false;
  programs_.erase(std::remove_if(programs_.begin(), programs_.end(),
                                 [&](const std::unique_ptr<ProgramContext>& q) { return q.get() == &p; }),
                  programs_.end());
}

ProgramContext& Machine::NewProgram(std::string_view name, std::string_view commandLine) {
  auto program = std::make_unique<ProgramContext>();
  program->name = text::UpperCase(name);
  program->commandLine = std::string(commandLine);
  SetUpProcess(*program);
  programs_.push_back(std::move(program));
  return *programs_.back();
}

RunResult Machine::Run(std::string_view name, std::string_view commandLine) {
  auto it = table_.find(text::UpperCase(name));
  if (it == table_.end()) throw std::invalid_argument("no program " + std::string(name));
  ProgramContext& p = NewProgram(name, commandLine);
  {
    ProgramScope scope(p);
    try {
      it->second();
    } catch (const ProgramExit& exit) {
      p.exitCode = exit.code;
    } catch (const ProgramResident& stay) {
      p.exitCode = stay.code;
      p.resident = true;
    }
    // Still inside the scope, so that the exit chain runs with its own program current.
    if (!p.resident) p.RunExitChain();
  }
  // Copied out first, because EndProcess destroys the context p refers to.
  const RunResult result{p.exitCode, p.resident};
  if (!p.resident) EndProcess(p);
  return result;
}

void Intr(std::uint8_t number, RegisterRecord& regs) {
  Machine& m = Machine::Current();
  m.CallInterrupt(m.Vector(number), regs);
}

ProgramContext& CurrentProgram() {
  ProgramContext* p = Machine::Current().CurrentProgram();
  if (!p) throw std::logic_error("no program is running");
  return *p;
}

ProgramScope::ProgramScope(ProgramContext& program) : saved_(Machine::Current().CurrentProgram()) {
  Machine::Current().SetCurrentProgram(&program);
}

// Restores the program on whichever machine is current by then, so that must be the same machine
// as at construction.
ProgramScope::~ProgramScope() { Machine::Current().SetCurrentProgram(saved_); }

}  // namespace pc
