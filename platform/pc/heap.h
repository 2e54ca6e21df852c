#pragma once
// A program's heap: a byte budget managed first-fit over its own address
// range, so that MemAvail, MaxAvail and refusals behave as a real heap's do,
// fragmentation included. The blocks themselves are host memory.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>

namespace pc {

class Heap {
 public:
  static constexpr std::size_t kGranule = 8;

  explicit Heap(std::size_t budget = 0) { Reset(budget); }
  void Reset(std::size_t budget);

  // nullptr when no free block can hold size bytes (or size is 0).
  void* Allocate(std::size_t size);
  // size must be what was asked for; a pointer the heap did not give is ignored.
  void Free(void* block, std::size_t size);

  std::size_t MemAvail() const;  // all free bytes
  std::size_t MaxAvail() const;  // the largest free block
  std::size_t Budget() const { return budget_; }
  // One past the highest byte in use: where the used part of the heap ends.
  std::size_t UsedEnd() const;
  // Shrink the heap's end, as a resident program does; blocks in use stay.
  void SetEnd(std::size_t end);

 private:
  static std::size_t Round(std::size_t size) { return (size + kGranule - 1) / kGranule * kGranule; }
  void Release(std::size_t offset, std::size_t size);

  struct Block {
    std::size_t offset;
    std::size_t size;
    std::unique_ptr<std::uint8_t[]> bytes;
  };
  std::size_t budget_ = 0;
  std::map<std::size_t, std::size_t> free_;  // offset -> size
  std::unordered_map<void*, Block> used_;
};

}  // namespace pc
