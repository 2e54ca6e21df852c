#pragma once
// A CAS driver stand-in on INT 2Fh, AH = 0CBh, that answers as the test
// says; other AH values are not answered at all, as with no driver.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/pc/machine.h"
#include "queue/cas_call.h"

namespace support {

struct CasStandIn {
  bool installed = true;
  std::int16_t statusResult = 0;
  queue::EventStatus status{};
  std::int16_t submitAnswer = 7;
  std::vector<std::string> submitted;
  int statusCalls = 0;

  void Install(pc::Machine& machine) {
    machine.InstallInterrupt(cas::kMultiplexInterrupt, [this, &machine](pc::RegisterRecord& r) {
      if (r.AH() != cas::kCasFunctionGroup) return;
      switch (r.AL()) {
        case cas::function::kInstalled:
          if (installed) r.SetAL(0xFF);
          break;
        case cas::function::kGetEventStatus:
          ++statusCalls;
          machine.Memory().Write(r.DS, r.DX, std::span<const std::uint8_t>(pc::BytesOf(status), sizeof status));
          r.AX = static_cast<std::uint16_t>(statusResult);
          r.BX = 12;
          break;
        case cas::function::kSubmitTask:
          submitted.push_back(machine.Memory().ReadZ(r.DS, r.DX, 80));
          r.AX = static_cast<std::uint16_t>(submitAnswer);
          break;
        default:
          r.AX = static_cast<std::uint16_t>(-1);
      }
    });
  }
};

}  // namespace support
