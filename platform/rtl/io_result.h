#pragma once
// The pending I/O result of the current program. A failed operation sets it;
// while it is set, the file and directory operations do nothing (as the
// runtime always did); reading it clears it.
#include <cstdint>

namespace rtl {

// Runtime I/O codes beside the DOS error codes (2-18).
inline constexpr std::uint16_t kDiskReadError = 100;  // read past the end
inline constexpr std::uint16_t kDiskWriteError = 101;  // disk full
inline constexpr std::uint16_t kFileNotAssigned = 102;
inline constexpr std::uint16_t kFileNotOpen = 103;

std::uint16_t IOResult();
// For the runtime's own operations: true when an error is pending.
bool IoErrorPending();
void SetIoError(std::uint16_t code);

}  // namespace rtl
