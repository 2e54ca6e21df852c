#pragma once
// A PC for the common library's tests: DOS on a temporary folder as drive
// C:, the BIOS with scripted keys and a recording speaker, a buffer console.
#include <cstddef>

#include "tests/support/dos_pc.h"

namespace common::testing {

struct TestPc : support::DosBiosPc {
  explicit TestPc(std::size_t heapBudget = 64 * 1024) : DosBiosPc("common-test") {
    machine.SetHeapBudget(heapBudget);
  }
};

}  // namespace common::testing
