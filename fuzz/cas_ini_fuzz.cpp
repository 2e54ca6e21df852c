// CAS.INI as a user edits it: any text parses to settings and one message.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/cas/settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const cas::SettingsLoad load = cas::ParseSettings(text, "CAS.INI");
  (void)cas::StationFor(load.settings, "T0201234567");
  if (load.settings.queueDirectory.empty() || load.settings.queueDirectory.back() != '\\') __builtin_trap();
  return 0;
}
