#include "frontend/config_store.h"

#include <string>

#include "common/files.h"
#include "common/text.h"
#include "platform/rtl/file.h"
#include "platform/rtl/io_result.h"
#include "queue/cas_call.h"
#include "common/message_log.h"

namespace frontend {

namespace {

bool ReadConfigAt(const std::string& name, ConfigRecord& record) {
  common::ClearIoError();
  rtl::File file(name, 1);
  file.Reset();
  if (rtl::IOResult() != 0) return false;
  ConfigRecord read{};
  if (file.FileSize() != static_cast<std::int32_t>(sizeof read)) return false;
  file.Read(read);
  file.Close();
  if (rtl::IOResult() != 0) return false;
  record = read;
  return true;
}

bool WriteConfigAt(const std::string& name, const ConfigRecord& record) {
  common::ClearIoError();
  rtl::File file(name, 1);
  file.Rewrite();
  file.Write(record);
  file.Close();
  return rtl::IOResult() == 0;
}

std::string ConfigFileIn(std::string_view directory) { return std::string(directory) + std::string(kConfigFileName); }

// Each of the driver's texts is taken from its whole field; an empty text
// leaves the field as it was.
template <std::size_t N, std::size_t M>
void MergeText(pc::CountedString<N>& field, const cas::ZText<M>& from) {
  const std::string text = common::TrimUpper(from.Bytes());
  if (!text.empty()) field = text;
}

}  // namespace

ConfigRecord DefaultConfig(std::string_view directory) {
  ConfigRecord record{};
  record.dialingMode = std::string_view("T");
  record.accessCodePause = 0;
  // The parts are simply joined: "C:\FAX\" gives "C:\FAX\QUEUE\".
  record.queueDirectory = std::string(directory) + "QUEUE\\";
  return record;
}

void LoadOrCreateConfig(ConfigRecord& config, std::string_view directory, ConfigPresenceTest test) {
  const std::string name = ConfigFileIn(directory);
  const bool present =
      test == ConfigPresenceTest::kFileExists ? common::FileExists(name) : common::FileFound(name);
  // A file that is present but unreadable or of another size also falls through to the defaults
  // and the write below.
  if (present && ReadConfigAt(name, config)) return;
  config = DefaultConfig(directory);
  WriteConfigAt(name, config);  // a file that cannot be written is passed over
}

void MergeDriverInfo(PravenData& p) {
  if (!queue::CasInstalled()) return;
  // A driver that answers with an error leaves the block as zeros, and
  // zeros merge nothing.
  queue::DriverInfoBlock block{};
  queue::CasGetDriverInfo(block);
  ConfigRecord& config = p.config;
  MergeText(config.queueDirectory, block.queueDirectory);
  MergeText(config.senderName, block.senderName);
  MergeText(config.faxIdentification, block.faxIdentification);
  MergeText(config.faxDeviceName, block.deviceName);
  // The file is written even when no field was changed.
  WriteConfigFile(p.FaxDir.View(), config);
}

bool ReadConfigFile(std::string_view faxDir, ConfigRecord& record) {
  return ReadConfigAt(ConfigFileIn(faxDir), record);
}

bool WriteConfigFile(std::string_view faxDir, const ConfigRecord& record) {
  return WriteConfigAt(ConfigFileIn(faxDir), record);
}

}  // namespace frontend
