#pragma once
// A program's heap: a byte budget managed first-fit over its own address
// range, so that MemAvail, MaxAvail and refusals behave as a real heap's do,
// fragmentation included. The blocks lie in one host allocation of the
// budget, which the host commits only where it is touched.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace pc {

// Map nodes kept for reuse on their thread, so that holes coming and going
// do not cost the host's allocator each time.
template <typename T>
struct NodePool {
  using value_type = T;
  NodePool() = default;
  template <typename U>
  NodePool(const NodePool<U>&) {}
  T* allocate(std::size_t n) {
    std::vector<T*>& spare = Spare().nodes;
    if (n != 1 || spare.empty()) return std::allocator<T>().allocate(n);
    T* p = spare.back();
    spare.pop_back();
    return p;
  }
  void deallocate(T* p, std::size_t n) {
    if (n == 1 && Spare().nodes.size() < 4096) return Spare().nodes.push_back(p);
    std::allocator<T>().deallocate(p, n);
  }
  template <typename U>
  bool operator==(const NodePool<U>&) const { return true; }

 private:
  struct Spares {
    std::vector<T*> nodes;
    ~Spares() {
      for (T* p : nodes) std::allocator<T>().deallocate(p, 1);
    }
  };
  static Spares& Spare() {
    thread_local Spares spares;
    return spares;
  }
};

class Heap {
 public:
  static constexpr std::size_t kGranule = 8;

  explicit Heap(std::size_t budget = 0) { Reset(budget); }
  void Reset(std::size_t budget);

  // nullptr when no free block can hold size bytes (or size is 0). The
  // block comes zero-filled from the lowest free block that holds it.
  void* Allocate(std::size_t size);
  // A pointer the heap did not give, or gave and took back, is ignored.
  void Free(void* block, std::size_t size);
  // The size of the free block Allocate(size) would take its block from;
  // 0 when none holds it.
  std::size_t FreeBlockFor(std::size_t size) const;

  std::size_t MemAvail() const { return freeBytes_; }  // all free bytes
  std::size_t MaxAvail() const;                        // the largest free block
  std::size_t Budget() const { return budget_; }
  // One past the highest byte in use: where the used part of the heap ends.
  std::size_t UsedEnd() const;
  // Shrink the heap's end, as a resident program does; blocks in use stay.
  void SetEnd(std::size_t end);

 private:
  using Blocks = std::map<std::size_t, std::size_t, std::less<>, NodePool<std::pair<const std::size_t, std::size_t>>>;

  // The free block that reaches the end of the heap (the top) is kept
  // apart: a heap without holes takes and gives back there at once. The
  // holes below it are found through the largest hole starting in each
  // span of kSpan bytes, kept in a tree of maxima: the first span that can
  // hold a request is found without walking the free list.
  static constexpr std::size_t kSpan = 64 * 1024;

  static std::size_t Round(std::size_t size) { return (size + kGranule - 1) / kGranule * kGranule; }
  void Release(std::size_t offset, std::size_t size);
  void* TakeFromTop(std::size_t need);
  Blocks::const_iterator LowestHoleHolding(std::size_t need) const;  // needs largest_[1] >= need
  void* Hand(std::size_t offset, std::size_t need);  // a free block's front, taken
  void Rebuild(Blocks blocks);
  void UpdateSpan(std::size_t offset);
  void RaiseSpan(std::size_t offset, std::size_t size);
  void ClearSpan(std::size_t span);
  std::size_t FirstSpanHolding(std::size_t need) const;

  std::size_t budget_ = 0;
  std::size_t freeBytes_ = 0;
  std::unique_ptr<std::uint8_t[]> bytes_;
  Blocks free_;                              // the holes below the top: offset -> size
  std::size_t topOffset_ = 0;                // the top: from here to the budget, free
  std::vector<std::uint32_t> used_;          // granules of the block in use starting at each granule; 0 for none
  std::size_t leaves_ = 0;                   // spans, rounded up to a power of two
  std::vector<std::size_t> largest_;         // tree of maxima: node i has children 2i and 2i + 1
};

}  // namespace pc
