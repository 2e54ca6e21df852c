/*
 * Hands out far addresses for host objects and procedures and resolves them again. Publishing
 * enters a thing through Add, and a lookup gives null when the address is unknown or names another
 * kind of thing. One mutex guards both maps and the counter.
 */
#include "platform/pc/far_space.h"

namespace pc {

// The caller already holds the mutex. The first id, 1, gives F000:0010.
FarPtr FarSpace::Add(Entry entry) {
  // Sixteen bytes apart, never reused: a stale address resolves to nothing.
  const std::uint32_t id = next_++;
  const FarPtr address = (static_cast<FarPtr>(kFirstSegment) << 16) + id * 16;
  entries_.emplace(address, std::move(entry));
  return address;
}

FarPtr FarSpace::PublishObject(void* object) {
  std::lock_guard lock(mutex_);
  // An object published twice keeps its one address until it is withdrawn.
  if (auto it = objects_.find(object); it != objects_.end()) return it->second;
  const FarPtr address = Add(Entry{object, {}, {}});
  objects_.emplace(object, address);
  return address;
}

FarPtr FarSpace::PublishInterrupt(InterruptProc proc) {
  std::lock_guard lock(mutex_);
  return Add(Entry{nullptr, std::move(proc), {}});
}

FarPtr FarSpace::PublishProc(FarProc proc) {
  std::lock_guard lock(mutex_);
  return Add(Entry{nullptr, {}, std::move(proc)});
}

void FarSpace::Withdraw(FarPtr address) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(address);
  if (it == entries_.end()) return;
  if (it->second.object) objects_.erase(it->second.object);
  entries_.erase(it);
}

void* FarSpace::Object(FarPtr address) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(address);
  return it == entries_.end() ? nullptr : it->second.object;
}

// The pointer outlives the lock: map entries stay in place while others are added, so it holds
// until this address is withdrawn.
const InterruptProc* FarSpace::Interrupt(FarPtr address) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(address);
  return it == entries_.end() || !it->second.interrupt ? nullptr : &it->second.interrupt;
}

const FarProc* FarSpace::Proc(FarPtr address) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(address);
  return it == entries_.end() || !it->second.proc ? nullptr : &it->second.proc;
}

}  // namespace pc
