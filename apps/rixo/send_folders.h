#pragma once
// Where `rixo send` puts a fax on a workstation's drive C: the page list in
// RIXO's FAX folder, the pages where the monitor's DORIN.INI says it looks
// for them, how many lines the driver sets on a text page, and what the
// driver's settings let a send's documents cost.
#include <filesystem>
#include <string>

#include "apps/convert/fax_documents.h"

namespace rixo {

struct SendFolders {
  convert::FaxFolders folders;
  int linesPerPage = 60;
  convert::ConvertLimits limits;
  std::string error;  // one line, when the drive holds no workstation's folders
};

// driveC: the host folder of drive C:. RIXO is C:\RIXO, as the host sets it.
SendFolders FindSendFolders(const std::filesystem::path& driveC);

}  // namespace rixo
