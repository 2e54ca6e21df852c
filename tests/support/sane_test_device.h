#pragma once
// SANE's test device, for tests whose scans reach it.
#include <dlfcn.h>

#include <filesystem>

#include "platform/cas/scan/sane_library.h"

namespace support {

// The test device keeps a little now and then (a name it copied at open, a
// buffer its cancelled reader thread had not freed yet). Left loaded, its
// module is there for a leak report to name and scripts/lsan.supp to pass
// over; unloaded at sane_exit, the report names no module at all.
inline void KeepSanesTestDeviceLoaded() {
  Dl_info sane{};
  const cas::SaneLibrary* library = cas::Sane();
  if (!library || dladdr(reinterpret_cast<void*>(library->init), &sane) == 0 || !sane.dli_fname) return;
  const std::filesystem::path device =
      std::filesystem::path(sane.dli_fname).parent_path() / "sane" / "libsane-test.so.1";
  dlopen(device.c_str(), RTLD_NOW | RTLD_NODELETE);
}

}  // namespace support
