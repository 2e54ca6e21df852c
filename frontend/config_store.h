#pragma once
// PRAVEN.INI: reading or creating the configuration at start-up and
// merging the fax driver's own settings into it.
#include <string_view>

#include "frontend/config_record.h"
#include "frontend/praven_data.h"

namespace frontend {

inline constexpr std::string_view kConfigFileName = "PRAVEN.INI";

// How start-up tells that PRAVEN.INI is there: the queue start-up asks the
// file's attributes (FileExists), the main start-up searches for it (FileFound).
enum class ConfigPresenceTest { kFileExists, kFileFound };

// A new record: dialing mode "T", queue directory directory + "QUEUE\".
ConfigRecord DefaultConfig(std::string_view directory);

// directory ends with "\". Reads directory + PRAVEN.INI into the
// configuration when it is there and exactly 264 bytes; otherwise sets the
// defaults and writes them there.
void LoadOrCreateConfig(ConfigRecord& config, std::string_view directory, ConfigPresenceTest test);

// When a driver is installed, takes its queue directory, sender name, fax
// identification and device name and writes FaxDir + PRAVEN.INI.
void MergeDriverInfo(PravenData& p);

// Reads faxDir + PRAVEN.INI into record; false (record untouched) when it
// cannot be opened or read whole.
bool ReadConfigFile(std::string_view faxDir, ConfigRecord& record);
// Writes record as the only record of faxDir + PRAVEN.INI; false on failure.
bool WriteConfigFile(std::string_view faxDir, const ConfigRecord& record);

}  // namespace frontend
