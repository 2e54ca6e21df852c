#pragma once
// Where `rixo send` puts a fax on a workstation's drive C: the page list in
// RIXO's FAX folder, the pages where the monitor's DORIN.INI says it looks
// for them, how many lines the driver sets on a text page and in what font,
// who the workstation says it is, and what the driver's settings let a
// send's documents cost.
#include <filesystem>
#include <string>

#include "apps/convert/fax_documents.h"
#include "platform/cas/settings/settings.h"

namespace rixo {

struct SendFolders {
  convert::FaxFolders folders;
  int linesPerPage = 60;
  convert::ConvertLimits limits;
  std::filesystem::path fontFile;  // CAS.INI's font; empty for the machine's
  // The sender as the page header names it: the monitor's sender name,
  // else CAS.INI's sender-name, else the one of PRAVEN's configuration;
  // the fax identification of CAS.INI, else PRAVEN's. Empty when none is set.
  std::string senderName;
  std::string faxId;
  cas::DriverSettings driver;         // CAS.INI as the driver reads it
  std::filesystem::path driverFolder;  // host folder of C:\CAS\; empty when there is none
  std::string error;  // one line, when the drive holds no workstation's folders
};

// driveC: the host folder of drive C:. RIXO is C:\RIXO, as the host sets it.
SendFolders FindSendFolders(const std::filesystem::path& driveC);

}  // namespace rixo
