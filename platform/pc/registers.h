/*
 * Carries 16-bit register values into an interrupt handler and its results back in the same
 * record. The byte accessors are computed from the words, so a change to AX shows in AL and AH at
 * once. A fresh record is all zero, which lets a caller fill in only the registers its call uses.
 */
#pragma once
// The register image of a software-interrupt call.
#include <cstdint>

namespace pc {

struct RegisterRecord {
  std::uint16_t AX = 0, BX = 0, CX = 0, DX = 0, BP = 0, SI = 0, DI = 0, DS = 0, ES = 0, Flags = 0;

  // The masks sit at the bit positions of the x86 FLAGS register: carry is bit 0, zero is bit 6.
  static constexpr std::uint16_t kCarry = 0x0001;
  static constexpr std::uint16_t kZero = 0x0040;

  constexpr std::uint8_t AL() const { return Low(AX); }
  constexpr std::uint8_t AH() const { return High(AX); }
  constexpr std::uint8_t BL() const { return Low(BX); }
  constexpr std::uint8_t BH() const { return High(BX); }
  constexpr std::uint8_t CL() const { return Low(CX); }
  constexpr std::uint8_t CH() const { return High(CX); }
  constexpr std::uint8_t DL() const { return Low(DX); }
  constexpr std::uint8_t DH() const { return High(DX); }
  constexpr void SetAL(std::uint8_t v) { AX = SetLow(AX, v); }
  // Setting one half keeps the other: with AX = 0x1234, SetAH(0x4C) gives 0x4C34.
  constexpr void SetAH(std::uint8_t v) { AX = SetHigh(AX, v); }
  constexpr void SetBL(std::uint8_t v) { BX = SetLow(BX, v); }
  constexpr void SetBH(std::uint8_t v) { BX = SetHigh(BX, v); }
  constexpr void SetCL(std::uint8_t v) { CX = SetLow(CX, v); }
  constexpr void SetCH(std::uint8_t v) { CX = SetHigh(CX, v); }
  constexpr void SetDL(std::uint8_t v) { DX = SetLow(DX, v); }
  constexpr void SetDH(std::uint8_t v) { DX = SetHigh(DX, v); }

  constexpr bool Carry() const { return (Flags & kCarry) != 0; }
  // Touches the carry bit alone, so a zero flag set earlier survives.
  constexpr void SetCarry(bool on) { Flags = on ? (Flags | kCarry) : (Flags & ~kCarry); }

 private:
  static constexpr std::uint8_t Low(std::uint16_t w) { return static_cast<std::uint8_t>(w & 0xFF); }
  static constexpr std::uint8_t High(std::uint16_t w) { return static_cast<std::uint8_t>(w >> 8); }
  static constexpr std::uint16_t SetLow(std::uint16_t w, std::uint8_t v) { return static_cast<std::uint16_t>((w & 0xFF00) | v); }
  static constexpr std::uint16_t SetHigh(std::uint16_t w, std::uint8_t v) {
    return static_cast<std::uint16_t>((w & 0x00FF) | (v << 8));
  }
};

}  // namespace pc
