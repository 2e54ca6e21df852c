#include <cstdio>

#include "platform/pc/machine.h"

int main() {
  pc::Machine machine;
  std::puts("RIXO: the PC has booted; no program is installed yet.");
  return 0;
}
