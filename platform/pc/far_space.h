#pragma once
// Far addresses of things that live in host memory: objects (the
// environment's service table, heap records) and procedures (interrupt
// handlers, dispose procedures). A record that stores a far address stores
// one of these 32-bit numbers; the machine resolves it back.
#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "platform/pc/memory.h"
#include "platform/pc/registers.h"

namespace pc {

using InterruptProc = std::function<void(RegisterRecord&)>;
using FarProc = std::function<void(void* argument)>;

class FarSpace {
 public:
  // Host far addresses live in segments F000h and up, where the PC has its
  // ROM: no conventional-memory address is ever one of them.
  static constexpr std::uint16_t kFirstSegment = 0xF000;
  static bool IsHostAddress(FarPtr p) { return SegmentOf(p) >= kFirstSegment; }

  FarPtr PublishObject(void* object);
  FarPtr PublishInterrupt(InterruptProc proc);
  FarPtr PublishProc(FarProc proc);
  void Withdraw(FarPtr address);

  // nullptr / empty when the address names no such thing.
  void* Object(FarPtr address) const;
  const InterruptProc* Interrupt(FarPtr address) const;
  const FarProc* Proc(FarPtr address) const;

 private:
  struct Entry {
    void* object = nullptr;
    InterruptProc interrupt;
    FarProc proc;
  };
  FarPtr Add(Entry entry);

  mutable std::mutex mutex_;
  std::unordered_map<FarPtr, Entry> entries_;
  std::unordered_map<void*, FarPtr> objects_;
  std::uint32_t next_ = 1;
};

}  // namespace pc
