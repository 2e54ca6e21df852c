/*
 * Closes the held descriptor on destruction, skipping a negative one.
 */
#include "platform/host/descriptor.h"

#include <unistd.h>

namespace host {

Descriptor::~Descriptor() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace host
