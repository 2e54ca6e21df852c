/*
 * Resolves SANE's entry points at run time into one table of function pointers, which callers get
 * from Sane() and must test for null first.
 */
#include "platform/cas/scan/sane_library.h"

#include <dlfcn.h>

#include <optional>

namespace cas {

namespace {

// Each entry by its name; false when one is missing.
template <typename Function>
bool Find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

std::optional<SaneLibrary> Load() {
  // RTLD_NOW makes unresolved symbols fail here, not in the middle of a scan.
  void* library = dlopen("libsane.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!library) return std::nullopt;
  SaneLibrary sane{};
  // The chain stops at the first missing name, so a partly filled table never leaves this
  // function.
  const bool found = Find(library, "sane_init", sane.init) && Find(library, "sane_exit", sane.exit) &&
                     Find(library, "sane_open", sane.open) && Find(library, "sane_close", sane.close) &&
                     Find(library, "sane_cancel", sane.cancel) &&
                     Find(library, "sane_get_option_descriptor", sane.get_option_descriptor) &&
                     Find(library, "sane_control_option", sane.control_option) &&
                     Find(library, "sane_get_parameters", sane.get_parameters) &&
                     Find(library, "sane_start", sane.start) && Find(library, "sane_read", sane.read) &&
                     Find(library, "sane_strstatus", sane.strstatus);
  if (!found) return std::nullopt;
  // Kept loaded for the process's life: its backends are dlopened by it.
  return sane;
}

}  // namespace

const SaneLibrary* Sane() {
  // Initialised once, even when threads race to the first call; a failed load is kept too, so
  // later calls do not retry.
  static const std::optional<SaneLibrary> sane = Load();
  return sane ? &*sane : nullptr;
}

}  // namespace cas
