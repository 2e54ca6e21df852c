#include "platform/pc/heap.h"

#include <algorithm>

namespace pc {

void Heap::Reset(std::size_t budget) {
  budget_ = budget / kGranule * kGranule;
  free_.clear();
  used_.clear();
  if (budget_ > 0) free_.emplace(0, budget_);
}

void* Heap::Allocate(std::size_t size) {
  if (size == 0) return nullptr;
  const std::size_t need = Round(size);
  for (auto it = free_.begin(); it != free_.end(); ++it) {
    if (it->second < need) continue;
    const std::size_t offset = it->first;
    const std::size_t rest = it->second - need;
    free_.erase(it);
    if (rest > 0) free_.emplace(offset + need, rest);
    Block block{offset, need, std::make_unique<std::uint8_t[]>(need)};
    void* p = block.bytes.get();
    used_.emplace(p, std::move(block));
    return p;
  }
  return nullptr;
}

void Heap::Free(void* block, std::size_t /*size*/) {
  auto it = used_.find(block);
  if (it == used_.end()) return;
  Release(it->second.offset, it->second.size);
  used_.erase(it);
}

void Heap::Release(std::size_t offset, std::size_t size) {
  auto [it, inserted] = free_.emplace(offset, size);
  if (!inserted) return;
  if (auto next = std::next(it); next != free_.end() && it->first + it->second == next->first) {
    it->second += next->second;
    free_.erase(next);
  }
  if (it != free_.begin()) {
    auto prev = std::prev(it);
    if (prev->first + prev->second == it->first) {
      prev->second += it->second;
      free_.erase(it);
    }
  }
}

std::size_t Heap::MemAvail() const {
  std::size_t total = 0;
  for (const auto& [offset, size] : free_) total += size;
  return total;
}

std::size_t Heap::MaxAvail() const {
  std::size_t largest = 0;
  for (const auto& [offset, size] : free_) largest = std::max(largest, size);
  return largest;
}

std::size_t Heap::UsedEnd() const {
  std::size_t end = 0;
  for (const auto& [p, block] : used_) end = std::max(end, block.offset + block.size);
  return end;
}

void Heap::SetEnd(std::size_t end) {
  end = std::max(Round(end), UsedEnd());
  std::map<std::size_t, std::size_t> kept;
  for (const auto& [offset, size] : free_) {
    if (offset >= end) continue;
    kept.emplace(offset, std::min(size, end - offset));
  }
  free_ = std::move(kept);
  budget_ = end;
}

}  // namespace pc
