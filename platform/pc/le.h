#pragma once
// Little-endian fields for byte-exact records: alignment 1, so a struct of
// them has no padding and its size can be checked with static_assert.
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace pc {

template <typename T>
class Le {
  static_assert(std::is_integral_v<T>);

 public:
  constexpr Le() = default;
  constexpr Le(T value) { Set(value); }  // NOLINT: records assign plain numbers
  constexpr T Get() const {
    using U = std::make_unsigned_t<T>;
    U value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<U>(U(bytes_[i]) << (8 * i));
    return static_cast<T>(value);
  }
  constexpr void Set(T value) {
    using U = std::make_unsigned_t<T>;
    U bits = static_cast<U>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) bytes_[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
  constexpr operator T() const { return Get(); }  // NOLINT
  constexpr Le& operator=(T value) {
    Set(value);
    return *this;
  }

 private:
  std::uint8_t bytes_[sizeof(T)] = {};
};

using LeU16 = Le<std::uint16_t>;
using LeI16 = Le<std::int16_t>;
using LeU32 = Le<std::uint32_t>;
using LeI32 = Le<std::int32_t>;

static_assert(sizeof(LeU16) == 2 && alignof(LeU16) == 1);
static_assert(sizeof(LeI32) == 4 && alignof(LeI32) == 1);
static_assert(std::is_trivially_copyable_v<LeU32>);

// Raw bytes of a trivially copyable record, for writing it to a file or memory.
template <typename Record>
const std::uint8_t* BytesOf(const Record& record) {
  static_assert(std::is_trivially_copyable_v<Record>);
  return reinterpret_cast<const std::uint8_t*>(&record);
}
template <typename Record>
std::uint8_t* BytesOf(Record& record) {
  static_assert(std::is_trivially_copyable_v<Record>);
  return reinterpret_cast<std::uint8_t*>(&record);
}

}  // namespace pc
