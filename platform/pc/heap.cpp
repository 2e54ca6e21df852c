/*
 * Hands out zeroed blocks from one byte range, lowest fitting hole first and the free top last.
 * Allocate finds a hole through the tree of span maxima, shrinks or removes it and lets Hand
 * record the block; Free reads the size back from that record and Release merges the space with
 * its neighbours. Each change to the holes must be followed by the matching span update, because
 * the searches trust the tree. No two holes ever touch, and none touches the top.
 */
#include "platform/pc/heap.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace pc {

void Heap::Reset(std::size_t budget) {
  budget_ = budget / kGranule * kGranule;
  // Not value-initialised: the host hands out untouched pages of a large
  // allocation without committing them.
  bytes_.reset(budget_ > 0 ? new std::uint8_t[budget_] : nullptr);
  used_.clear();
  freeBytes_ = budget_;
  Rebuild({});
  // Must follow Rebuild, which with no free blocks leaves the top empty at the budget; zero makes
  // the whole range the top.
  topOffset_ = 0;
}

// The free blocks given again: the one reaching the budget becomes the top.
void Heap::Rebuild(Blocks blocks) {
  topOffset_ = budget_;
  if (!blocks.empty() && blocks.rbegin()->first + blocks.rbegin()->second == budget_) {
    topOffset_ = blocks.rbegin()->first;
    blocks.erase(std::prev(blocks.end()));
  }
  free_ = std::move(blocks);
  // At least one span, so the tree has a root even for a budget of 0. A budget of 640 KiB has 10
  // spans and gets 16 leaves.
  const std::size_t spans = std::max<std::size_t>(1, (budget_ + kSpan - 1) / kSpan);
  leaves_ = std::bit_ceil(spans);
  largest_.assign(2 * leaves_, 0);
  for (const auto& [offset, size] : free_) {
    std::size_t& leaf = largest_[leaves_ + offset / kSpan];
    leaf = std::max(leaf, size);
  }
  for (std::size_t i = leaves_ - 1; i >= 1; --i) largest_[i] = std::max(largest_[2 * i], largest_[2 * i + 1]);
}

// The span's largest block, found again after a block starting in it changed.
void Heap::UpdateSpan(std::size_t offset) {
  const std::size_t span = offset / kSpan;
  std::size_t largest = 0;
  for (auto it = free_.lower_bound(span * kSpan); it != free_.end() && it->first < (span + 1) * kSpan; ++it)
    largest = std::max(largest, it->second);
  std::size_t i = leaves_ + span;
  largest_[i] = largest;
  for (i /= 2; i >= 1; i /= 2) {
    const std::size_t m = std::max(largest_[2 * i], largest_[2 * i + 1]);
    // A parent that keeps its maximum leaves everything above it unchanged as well.
    if (largest_[i] == m) break;
    largest_[i] = m;
  }
}

// Gives what UpdateSpan would without looking at the free list, so it is right only when no hole
// starts in the span any more.
void Heap::ClearSpan(std::size_t span) {
  std::size_t i = leaves_ + span;
  largest_[i] = 0;
  for (i /= 2; i >= 1; i /= 2) {
    const std::size_t m = std::max(largest_[2 * i], largest_[2 * i + 1]);
    if (largest_[i] == m) break;
    largest_[i] = m;
  }
}

// A hole that only grew: the span's largest is at least its size.
void Heap::RaiseSpan(std::size_t offset, std::size_t size) {
  for (std::size_t i = leaves_ + offset / kSpan; i >= 1 && largest_[i] < size; i /= 2) largest_[i] = size;
}

// Goes down from the root and takes the left child whenever it suffices, which leads to the lowest
// span. The root must hold need, or the leaf reached means nothing.
std::size_t Heap::FirstSpanHolding(std::size_t need) const {
  std::size_t i = 1;
  while (i < leaves_) i = largest_[2 * i] >= need ? 2 * i : 2 * i + 1;
  return i - leaves_;
}

std::size_t Heap::MaxAvail() const { return std::max(largest_[1], budget_ - topOffset_); }

void* Heap::Allocate(std::size_t size) {
  if (size == 0) return nullptr;
  const std::size_t need = Round(size);
  if (largest_[1] < need) return TakeFromTop(need);
  auto it = LowestHoleHolding(need);
  const std::size_t offset = it->first;
  const std::size_t was = it->second;
  const std::size_t rest = was - need;
  if (rest > 0) {
    // The hole's map node is reused with a new key. The rest still lies before the next hole, so
    // the order of the map holds.
    auto node = free_.extract(it++);
    node.key() = offset + need;
    node.mapped() = rest;
    free_.insert(it, std::move(node));
  } else {
    // The span's only hole gone: no other is left to look at.
    const std::size_t span = offset / kSpan;
    const bool alone = (it == free_.begin() || std::prev(it)->first / kSpan != span) &&
                       (std::next(it) == free_.end() || std::next(it)->first / kSpan != span);
    free_.erase(it);
    if (alone) {
      ClearSpan(span);
      return Hand(offset, need);
    }
  }
  // The rest may start in a later span: 8 bytes taken from a 24-byte hole at 65528 leave 16 bytes
  // at 65536, in span 1. The old span then loses a hole and the new one gains one. Within one
  // span, only taking from its largest hole can change the maximum.
  if ((offset + need) / kSpan != offset / kSpan) {
    UpdateSpan(offset);
    if (rest > 0) RaiseSpan(offset + need, rest);
  } else if (was == largest_[leaves_ + offset / kSpan]) {
    UpdateSpan(offset);  // it was the span's largest hole
  }
  return Hand(offset, need);
}

// The lowest hole that holds it lies in the first span that holds it.
Heap::Blocks::const_iterator Heap::LowestHoleHolding(std::size_t need) const {
  auto it = free_.begin();
  // The very first hole often fits and spares the search. Otherwise the walk starts at the first
  // span that has a fitting hole, so it ends inside that span.
  if (it->second < need) it = free_.lower_bound(FirstSpanHolding(need) * kSpan);
  while (it->second < need) ++it;
  return it;
}

std::size_t Heap::FreeBlockFor(std::size_t size) const {
  if (size == 0) return 0;
  const std::size_t need = Round(size);
  if (largest_[1] >= need) return LowestHoleHolding(need)->second;
  return budget_ - topOffset_ >= need ? budget_ - topOffset_ : 0;
}

void* Heap::TakeFromTop(std::size_t need) {
  if (budget_ - topOffset_ < need) return nullptr;
  topOffset_ += need;
  return Hand(topOffset_ - need, need);
}

// Only does the accounting: the caller has already taken the range out of the holes or the top.
// Clearing is needed because the memory starts uninitialised and comes back with old contents.
void* Heap::Hand(std::size_t offset, std::size_t need) {
  freeBytes_ -= need;
  const std::size_t granule = offset / kGranule;
  if (used_.size() <= granule) used_.resize(std::max(granule + 1, used_.size() * 2));
  used_[granule] = static_cast<std::uint32_t>(need / kGranule);
  std::memset(bytes_.get() + offset, 0, need);
  return bytes_.get() + offset;
}

void Heap::Free(void* block, std::size_t /*size*/) {
  const auto* p = static_cast<const std::uint8_t*>(block);
  if (!p || !bytes_ || p < bytes_.get() || p >= bytes_.get() + budget_) return;
  const auto offset = static_cast<std::size_t>(p - bytes_.get());
  const std::size_t granule = offset / kGranule;
  // Only the first granule of a block has a nonzero entry, so pointers into its middle and blocks
  // already freed stop here. A request of 20 bytes was recorded as 3 granules, and 24 bytes go
  // back.
  if (offset % kGranule != 0 || granule >= used_.size() || used_[granule] == 0) return;
  const std::size_t size = std::size_t{used_[granule]} * kGranule;
  used_[granule] = 0;
  Release(offset, size);
}

void Heap::Release(std::size_t offset, std::size_t size) {
  freeBytes_ += size;
  if (offset + size == topOffset_) {
    topOffset_ = offset;
    // A hole just below joins the top as well.
    if (!free_.empty()) {
      auto last = std::prev(free_.end());
      // One check is enough, since holes that touch have already been merged.
      if (last->first + last->second == topOffset_) {
        topOffset_ = last->first;
        free_.erase(last);
        UpdateSpan(topOffset_);
      }
    }
    return;
  }
  auto it = free_.emplace(offset, size).first;
  if (auto next = std::next(it); next != free_.end() && it->first + it->second == next->first) {
    it->second += next->second;
    const std::size_t gone = next->first;
    free_.erase(next);
    if (gone / kSpan != offset / kSpan) UpdateSpan(gone);
  }
  if (it != free_.begin()) {
    auto prev = std::prev(it);
    if (prev->first + prev->second == it->first) {
      prev->second += it->second;
      free_.erase(it);
      // The block's own size was never entered in the tree, but a following hole merged above may
      // have been counted in this span, so its maximum is found again.
      if (offset / kSpan != prev->first / kSpan) UpdateSpan(offset);
      it = prev;
    }
  }
  RaiseSpan(it->first, it->second);
}

std::size_t Heap::UsedEnd() const { return topOffset_; }

void Heap::SetEnd(std::size_t end) {
  end = std::min(std::max(Round(end), UsedEnd()), budget_);
  Blocks kept = std::move(free_);
  if (topOffset_ < end) kept.emplace(topOffset_, end - topOffset_);
  // The end never goes below the top's start, so every byte cut off was free.
  freeBytes_ -= budget_ - end;
  budget_ = end;
  Rebuild(std::move(kept));
}

}  // namespace pc
