/*
 * Works out, from the host folder of a drive C:, where a send puts its page lists and pages and
 * which settings apply to it. FindSendFolders maps the drive first, then looks up each DOS path
 * through that one map. CAS.INI is parsed as text, while DORIN.INI and PRAVEN.INI are copied byte
 * for byte into fixed records. A missing settings file only leaves defaults or zeros; a missing
 * drive or FAX folder, or an unusable page directory, is reported in the result's error.
 */
#include "apps/rixo/send_folders.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "frontend/config_record.h"
#include "monitor/monitor_settings.h"
#include "platform/cas/driver/dos_names.h"
#include "platform/cas/settings/settings.h"
#include "platform/dos/drive_map.h"

namespace rixo {

namespace {

constexpr const char* kFaxFolder = "C:\\RIXO\\FAX";
constexpr const char* kDriverSettings = "C:\\CAS\\CAS.INI";
constexpr const char* kFrontEndSettings = "C:\\RIXO\\FAX\\PRAVEN.INI";

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A record file as its program reads it: what the file holds, zero beyond.
template <typename Record>
Record RecordIn(const dos::DriveMap& drives, const std::string& dosPath) {
  Record record{};
  const cas::HostName file = cas::FindHostName(drives, nullptr, dosPath);
  if (file.code != cas::kOk || file.isDirectory) return record;
  const std::string bytes = ReadAll(file.host);
  // The smaller size wins: a short file leaves the record's tail zero, and bytes past the record
  // are ignored. Record has to be trivially copyable for this.
  std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof record));
  return record;
}

// The monitor puts the directory in front of a page's name as it stands,
// looked up from its own current directory, the root of C:.
std::string PageFolder(const std::string& directory, const dos::DriveMap& drives, std::filesystem::path& host) {
  // A page's name is appended directly, so C:\PAGES and X.PCX would give C:\PAGESX.PCX. An empty
  // directory passes and means the root.
  if (!directory.empty() && directory.back() != '\\' && directory.back() != ':')
    return "the monitor's page-file directory \"" + directory + "\" (DORIN.INI) does not end in \\";
  std::string dos = directory.empty() ? "C:\\" : directory;
  if (dos.size() > 3 && dos.back() == '\\') dos.pop_back();
  const cas::HostName found = cas::FindHostName(drives, nullptr, dos);
  if (found.code != cas::kOk || !found.isDirectory)
    return "the monitor's page-file directory \"" + directory + "\" (DORIN.INI) is not a folder on drive C:";
  host = found.host;
  return "";
}

cas::DriverSettings DriverSettingsIn(const dos::DriveMap& drives) {
  const cas::HostName file = cas::FindHostName(drives, nullptr, kDriverSettings);
  if (file.code != cas::kOk || file.isDirectory) return {};
  return cas::ParseSettings(ReadAll(file.host), kDriverSettings).settings;
}

// Order is precedence: "", "Office", "Desk" gives "Office".
std::string FirstSet(std::initializer_list<std::string> texts) {
  for (const std::string& text : texts)
    if (!text.empty()) return text;
  return "";
}

}  // namespace

SendFolders FindSendFolders(const std::filesystem::path& driveC) {
  SendFolders found;
  dos::DriveMap drives;
  if (!drives.Map('C', driveC)) {
    found.error = "there is no workstation's drive C: at " + driveC.string();
    return found;
  }
  const cas::HostName fax = cas::FindHostName(drives, nullptr, kFaxFolder);
  if (fax.code != cas::kOk || !fax.isDirectory) {
    found.error = "there is no C:\\RIXO\\FAX\\ folder in " + driveC.string() + " (has the workstation run there?)";
    return found;
  }
  found.folders.documents = fax.host;
  const auto dorin = RecordIn<monitor::MonitorSettings>(drives, std::string(kFaxFolder) + "\\DORIN.INI");
  // An error here does not end the search: the fields below are still filled, so a caller has to
  // test error before using the folders.
  found.error = PageFolder(dorin.pageDirectory.Str(), drives, found.folders.pages);
  found.driver = DriverSettingsIn(drives);
  const cas::DriverSettings& driver = found.driver;
  if (const cas::HostName folder = cas::FindHostName(drives, nullptr, "C:\\CAS"); folder.code == cas::kOk && folder.isDirectory)
    found.driverFolder = folder.host;
  const auto frontEnd = RecordIn<frontend::ConfigRecord>(drives, kFrontEndSettings);
  found.linesPerPage = driver.linesPerPage;
  found.fontFile = driver.fontFile;
  found.senderName = FirstSet({dorin.senderName.Str(), driver.senderName, frontEnd.senderName.Str()});
  found.faxId = FirstSet({driver.faxIdentification, frontEnd.faxIdentification.Str()});
  // Filled by position, with sendPages setting the first two limits, so the order must follow the
  // fields of ConvertLimits.
  found.limits = {driver.sendPages, driver.sendPages, driver.pageSeconds, driver.rendererMegabytes};
  return found;
}

}  // namespace rixo
