#include "apps/rixo/monitor_settings_check.h"

#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "monitor/monitor_settings.h"
#include "platform/dos/paths.h"

namespace rixo {

namespace {

constexpr std::string_view kRefused = "documents handed over are refused (\"Fax contains empty pages...\")";
constexpr std::string_view kMisread = "documents handed over may be refused or go out wrong";

// A text the monitor uses holds no byte below a blank: a length byte that
// a damage changed reaches into the zeros after the characters.
template <std::size_t N>
bool PlainText(const pc::CountedString<N>& text) {
  for (unsigned char c : text.View())
    if (c < 0x20) return false;
  return true;
}

// The texts other than the page-file directory that the monitor puts into
// every task.
std::string DamagedText(const monitor::MonitorSettings& s) {
  const struct {
    bool plain;
    const char* what;
  } texts[] = {
      {PlainText(s.accompanyingFile), "accompanying file"},
      {PlainText(s.senderName), "sender name"},
      {PlainText(s.stripPrefix), "number prefix to remove"},
      {PlainText(s.dialPrefix), "number prefix to add"},
  };
  for (const auto& t : texts)
    if (!t.plain) return std::string("its ") + t.what + " holds bytes that are no text";
  return "";
}

// The page-file directory is put in front of every page's base name: the
// part up to its last backslash must be a folder.
bool PageFolderThere(const dos::DriveMap& drives, std::string_view directory) {
  if (directory.empty()) return true;
  const std::size_t slash = directory.rfind('\\');
  if (slash == std::string_view::npos) return directory.size() == 2 && directory[1] == ':';
  const dos::ParsedPath parsed = dos::ParseDosPath(nullptr, directory.substr(0, slash + 1));
  if (parsed.error != dos::kNoError) return false;
  const dos::HostEntry folder = dos::ResolveDosPath(drives, parsed.path);
  return folder.Exists() && folder.isDirectory;
}

}  // namespace

std::string CheckMonitorSettings(const dos::DriveMap& drives, const std::string& rixoHome) {
  const std::string dosName = rixoHome + std::string(monitor::kSettingsFile);
  const dos::HostEntry file = dos::ResolvePath(drives, nullptr, dosName);
  if (!file.Exists() || file.isDirectory) return "";
  std::ifstream in(file.host, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  const std::string head = "TIVORA: " + dosName + " is damaged: ";
  if (bytes.size() != sizeof(monitor::MonitorSettings))
    return head + std::to_string(bytes.size()) + " bytes, not " + std::to_string(sizeof(monitor::MonitorSettings)) +
           "; " + std::string(kMisread);
  monitor::MonitorSettings settings{};
  std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(&settings));
  if (!PlainText(settings.pageDirectory))
    return head + "its page-file directory holds bytes that are no text; " + std::string(kRefused);
  if (!PageFolderThere(drives, settings.pageDirectory.View()))
    return "TIVORA: " + dosName + ": its page-file directory " + std::string(settings.pageDirectory.View()) +
           " is not a folder; " + std::string(kRefused);
  if (std::string damaged = DamagedText(settings); !damaged.empty()) return head + damaged + "; " + std::string(kMisread);
  return "";
}

}  // namespace rixo
