#pragma once
// The few INT 21h file calls the editor makes itself, passing names and
// data through the program's transfer buffer.
#include <cstdint>
#include <span>
#include <string_view>

namespace editor::dosfile {

struct Answer {
  bool ok = false;
  std::uint16_t value = 0;  // handle or byte count; the DOS error code when !ok
};

Answer Create(std::string_view name);  // 3Ch, normal attributes
Answer OpenForReading(std::string_view name);  // 3Dh
Answer Write(std::uint16_t handle, std::span<const std::uint8_t> bytes);  // 40h
// 3Fh: up to buffer.size() bytes (at most 32 KiB) into buffer.
Answer Read(std::uint16_t handle, std::span<std::uint8_t> buffer);
Answer Close(std::uint16_t handle);  // 3Eh
Answer Delete(std::string_view name);  // 41h
Answer Rename(std::string_view from, std::string_view to);  // 56h

}  // namespace editor::dosfile
