/*
 * Works out a thread count from the process's allowed cores and the system load.
 */
#include "platform/cas/pages/parallel.h"

#include <sched.h>

#include <cstdlib>

namespace cas {

std::size_t IdleCores() {
  std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) cores = static_cast<std::size_t>(CPU_COUNT(&allowed));
  double load = 0;
  // min keeps the unsigned difference from wrapping; a load of 1.6 takes 2 cores.
  if (getloadavg(&load, 1) == 1 && load > 0) cores -= std::min(cores, static_cast<std::size_t>(load + 0.5));
  return std::max<std::size_t>(cores, 1);
}

}  // namespace cas
