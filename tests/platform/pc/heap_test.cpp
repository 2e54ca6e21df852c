// The program heap against a plain first-fit walk over an address-ordered
// free list, the heap as it was first built: the same blocks, the same
// figures, the same refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <random>

#include "platform/pc/heap.h"

namespace pc {
namespace {

// Reference heap: a map from the offset of each hole to its length, in address order. Lengths are
// multiples of 8, and neighbouring holes are joined on Free, so each entry is a hole of its full
// length.
class WalkingHeap {
 public:
  explicit WalkingHeap(std::size_t budget) : budget_(budget / 8 * 8) { free_.emplace(0, budget_); }
  // Takes the lowest hole that is long enough and leaves its tail as a smaller hole. Size 0
  // matches no hole and is refused; a request for 100 takes 104 bytes.
  std::optional<std::size_t> Allocate(std::size_t size) {
    const std::size_t need = (size + 7) / 8 * 8;
    for (auto it = free_.begin(); it != free_.end(); ++it) {
      if (size == 0 || it->second < need) continue;
      const auto [offset, length] = *it;
      free_.erase(it);
      if (length > need) free_.emplace(offset + need, length - need);
      return offset;
    }
    return std::nullopt;
  }
  // Gives the full length of the hole Allocate would take, not the size asked for, or 0 where
  // Allocate would refuse.
  std::size_t FirstFitSize(std::size_t size) const {
    for (const auto& [offset, length] : free_) {
      if (size > 0 && length >= (size + 7) / 8 * 8) return length;
    }
    return 0;
  }
  // Joins the following hole first and then the preceding one, so a block freed between two holes
  // leaves a single entry. The size must be the one asked for at allocation, as it is rounded up
  // again here.
  void Free(std::size_t offset, std::size_t size) {
    auto it = free_.emplace(offset, (size + 7) / 8 * 8).first;
    if (auto next = std::next(it); next != free_.end() && it->first + it->second == next->first) {
      it->second += next->second;
      free_.erase(next);
    }
    if (it != free_.begin() && std::prev(it)->first + std::prev(it)->second == it->first) {
      std::prev(it)->second += it->second;
      free_.erase(it);
    }
  }
  std::size_t MemAvail() const {
    std::size_t total = 0;
    for (const auto& [offset, size] : free_) total += size;
    return total;
  }
  std::size_t MaxAvail() const {
    std::size_t largest = 0;
    for (const auto& [offset, size] : free_) largest = std::max(largest, size);
    return largest;
  }

 private:
  std::size_t budget_;
  std::map<std::size_t, std::size_t> free_;
};

TEST(Heap, RefusesPastBudgetAndReportsLargestBlock) {
  Heap heap(1024);
  void* a = heap.Allocate(100);
  void* b = heap.Allocate(100);
  void* c = heap.Allocate(100);
  ASSERT_TRUE(a && b && c);
  heap.Free(b, 100);
  // The hole left by b counts towards the total of 816 bytes, but c cuts it off from the tail, so
  // the largest block is the tail alone, 712.
  EXPECT_EQ(heap.MemAvail(), 1024u - 2 * 104);
  EXPECT_EQ(heap.MaxAvail(), 1024u - 3 * 104);
  EXPECT_EQ(heap.Allocate(2000), nullptr);
  heap.Free(a, 100);
  heap.Free(c, 100);
  EXPECT_EQ(heap.MaxAvail(), 1024u);
}

TEST(Heap, PlacesEveryBlockWhereTheFirstFitWalkDoes) {
  // Budgets smaller and larger than the spans the heap indexes by; sizes
  // from a granule to beyond a span, so that holes of every kind form.
  for (std::size_t budget : {std::size_t{1000}, std::size_t{64} << 10, std::size_t{3} << 20}) {
    SCOPED_TRACE(budget);
    Heap heap(budget);
    WalkingHeap walk(budget);
    // Seeded with the budget, so that a failing step comes back on the next run.
    std::mt19937 random(static_cast<unsigned>(budget));
    std::uint8_t* base = nullptr;
    std::vector<std::pair<void*, std::size_t>> live;
    for (int step = 0; step < 20000; ++step) {
      // Slightly more allocations than frees let the heap fill until requests are refused.
      const bool allocate = live.empty() || random() % 100 < 55;
      if (allocate) {
        const std::size_t size = random() % 4 == 0 ? random() % 9000 : random() % 200;
        // Asked before either heap allocates, since the allocation changes the hole.
        ASSERT_EQ(heap.FreeBlockFor(size), walk.FirstFitSize(size)) << "step " << step << " size " << size;
        void* p = heap.Allocate(size);
        const std::optional<std::size_t> expected = walk.Allocate(size);
        ASSERT_EQ(p != nullptr, expected.has_value()) << "step " << step << " size " << size;
        if (!p) continue;
        // The walk knows only offsets, so the first block fixes where offset 0 lies in real
        // memory.
        if (!base) base = static_cast<std::uint8_t*>(p) - *expected;
        ASSERT_EQ(static_cast<std::uint8_t*>(p) - base, static_cast<std::ptrdiff_t>(*expected)) << "step " << step;
        live.emplace_back(p, size);
      } else {
        const std::size_t i = random() % live.size();
        heap.Free(live[i].first, live[i].second);
        walk.Free(static_cast<std::size_t>(static_cast<std::uint8_t*>(live[i].first) - base), live[i].second);
        live[i] = live.back();
        live.pop_back();
      }
      ASSERT_EQ(heap.MemAvail(), walk.MemAvail()) << "step " << step;
      ASSERT_EQ(heap.MaxAvail(), walk.MaxAvail()) << "step " << step;
    }
  }
}

TEST(Heap, BlocksComeZeroedAndStrayFreesChangeNothing) {
  Heap heap(4096);
  auto* a = static_cast<std::uint8_t*>(heap.Allocate(64));
  std::memset(a, 0xAB, 64);
  heap.Free(a, 64);
  // First fit hands out the same address again, so the 0xAB bytes would still show if the block
  // were not cleared.
  auto* b = static_cast<std::uint8_t*>(heap.Allocate(64));
  ASSERT_EQ(a, b);
  EXPECT_EQ(std::count(b, b + 64, 0), 64);
  int outside = 0;
  heap.Free(&outside, 4);  // not the heap's
  heap.Free(b + 8, 8);     // inside a block, not its start
  heap.Free(b, 64);
  heap.Free(b, 64);        // freed twice
  EXPECT_EQ(heap.MemAvail(), 4096u);
  EXPECT_EQ(heap.MaxAvail(), 4096u);
}

TEST(Heap, TheEndMovesDownToTheLastBlockInUse) {
  Heap heap(1 << 20);
  void* a = heap.Allocate(5000);
  void* b = heap.Allocate(100);
  EXPECT_EQ(heap.UsedEnd(), 5104u);
  heap.Free(b, 100);
  EXPECT_EQ(heap.UsedEnd(), 5000u);
  heap.SetEnd(6000);
  EXPECT_EQ(heap.Budget(), 6000u);
  // With 5000 bytes in use, an end of 6000 leaves 1000 free; 1001 rounds up to 1008 and no longer
  // fits.
  EXPECT_EQ(heap.MaxAvail(), 1000u);
  EXPECT_EQ(heap.Allocate(1001), nullptr);
  EXPECT_NE(heap.Allocate(1000), nullptr);
  heap.SetEnd(0);  // never below what is in use
  EXPECT_EQ(heap.Budget(), 6000u);
  heap.Free(a, 5000);
  // The 1000-byte block still lies at 5000 to 6000, so freeing a opens a hole of 5000 and not the
  // whole budget.
  EXPECT_EQ(heap.MaxAvail(), 5000u);
}

}  // namespace
}  // namespace pc
