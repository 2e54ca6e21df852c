#pragma once
// Expanded memory as the programs call it, through INT 67h.
#include <cstdint>

namespace ems {

// Function 41h: the segment of the page frame (BX); the status is not
// looked at.
std::uint16_t GetPageFrame();
// Function 45h: the pages of handle given back; the status is not looked at.
void DeallocatePages(std::uint16_t handle);

}  // namespace ems
