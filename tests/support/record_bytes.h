#pragma once
// Bytes of expected and found records, at their offsets, little-endian: for
// a std::string or a std::vector<std::uint8_t> of a record's bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/le.h"

namespace support {

// A record's bytes as a file or a block holds them.
template <typename Record>
std::vector<std::uint8_t> RecordBytes(const Record& record) {
  return {pc::BytesOf(record), pc::BytesOf(record) + sizeof record};
}

// The record at `at` of bytes; zeros, and a failed expectation, when the
// bytes end before it does.
template <typename Record, typename Bytes>
Record RecordAt(const Bytes& bytes, std::size_t at = 0) {
  Record record{};
  EXPECT_LE(at + sizeof record, bytes.size()) << "the bytes end before the record";
  if (at + sizeof record <= bytes.size()) std::memcpy(pc::BytesOf(record), bytes.data() + at, sizeof record);
  return record;
}

template <typename Bytes>
void PutByte(Bytes& bytes, std::size_t at, std::uint8_t value) {
  bytes[at] = static_cast<typename Bytes::value_type>(value);
}
template <typename Bytes>
void PutWord(Bytes& bytes, std::size_t at, std::uint16_t value) {
  PutByte(bytes, at, static_cast<std::uint8_t>(value & 0xFF));
  PutByte(bytes, at + 1, static_cast<std::uint8_t>(value >> 8));
}
template <typename Bytes>
void PutText(Bytes& bytes, std::size_t at, std::string_view text) {
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}
template <typename Bytes>
std::int16_t Word(const Bytes& bytes, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                   (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
}
// The text at `at` up to its zero byte, `most` bytes at the most.
template <typename Bytes>
std::string TextAt(const Bytes& bytes, std::size_t at, std::size_t most) {
  std::string text;
  for (std::size_t i = at; i < at + most && bytes[i] != 0; ++i) text.push_back(static_cast<char>(bytes[i]));
  return text;
}

}  // namespace support
