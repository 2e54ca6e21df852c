#pragma once
// A text as the system stores it: one length byte, then up to N characters.
// Trivially copyable, so it sits inside byte-exact records unchanged.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace pc {

template <std::size_t N>
struct CountedString {
  static_assert(N >= 1 && N <= 255, "a length byte holds at most 255");

  std::uint8_t length = 0;
  char chars[N] = {};

  constexpr CountedString() = default;
  constexpr CountedString(std::string_view text) { Assign(text); }  // NOLINT: cut like every text assignment
  constexpr CountedString(const char* text) : CountedString(std::string_view(text)) {}  // NOLINT
  template <std::size_t M>
  constexpr CountedString(const CountedString<M>& other) { Assign(other.View()); }  // NOLINT

  // Storing a longer text cuts it at the capacity; nothing reports it.
  constexpr void Assign(std::string_view text) {
    length = static_cast<std::uint8_t>(std::min(text.size(), N));
    std::copy_n(text.data(), length, chars);
  }
  constexpr CountedString& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }

  static constexpr std::size_t Capacity() { return N; }
  constexpr std::size_t Size() const { return std::min<std::size_t>(length, N); }
  constexpr bool Empty() const { return Size() == 0; }
  constexpr std::string_view View() const { return {chars, Size()}; }
  std::string Str() const { return std::string(View()); }
  // 1-based, as the system counts; 0 outside the text.
  constexpr char At(std::size_t position) const {
    return position >= 1 && position <= Size() ? chars[position - 1] : '\0';
  }
  // The copy that DOS and the driver take: the characters and a zero byte.
  std::string ZeroTerminated() const { return Str() + '\0'; }

  constexpr operator std::string_view() const { return View(); }  // NOLINT
  friend constexpr bool operator==(const CountedString& a, const CountedString& b) { return a.View() == b.View(); }
  friend constexpr bool operator==(const CountedString& a, std::string_view b) { return a.View() == b; }
};

static_assert(sizeof(CountedString<8>) == 9);
static_assert(sizeof(CountedString<255>) == 256);
static_assert(std::is_trivially_copyable_v<CountedString<30>>);

// A key as the environment reports it: #0#0 is no key yet.
using KeyText = CountedString<2>;

constexpr KeyText MakeKey(char first, char second) {
  KeyText key;
  key.length = 2;
  key.chars[0] = first;
  key.chars[1] = second;
  return key;
}
inline constexpr KeyText kNoKey = MakeKey('\0', '\0');
inline constexpr char kExtended = 27;
constexpr KeyText CharKey(char c) { return MakeKey(c, '\0'); }
constexpr KeyText ExtendedKey(std::uint8_t scanCode) { return MakeKey(kExtended, static_cast<char>(scanCode)); }

// PC scan codes of the extended keys the programs use.
namespace scan {
inline constexpr std::uint8_t F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66, F9 = 67,
                              F10 = 68, Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80,
                              PgDn = 81, Ins = 82, Del = 83, CtrlLeft = 115, CtrlRight = 116, CtrlPgDn = 118,
                              CtrlPgUp = 132, AltX = 45;
}  // namespace scan

inline constexpr KeyText kEnter = CharKey(13);
inline constexpr KeyText kEsc = MakeKey(kExtended, '\0');
inline constexpr KeyText kSpace = CharKey(' ');
inline constexpr KeyText kBackspace = CharKey(8);
inline constexpr KeyText kTab = CharKey(9);

}  // namespace pc
