#pragma once
// The host's inbox: every fax the line receives (scans are not faxes) is
// also written to a host folder, where the user opens it with any program.
// The driver hands each received fax to an Inbox when the call ends; the
// one that writes TIFF and PDF files is in inbox_files.h.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc/clock.h"

namespace cas {

struct ReceivedFax {
  std::uint16_t handle = 0;
  pc::DateTime receivedAt;
  std::string remoteIdent;
  std::string remoteNumber;                      // empty when not known
  std::vector<std::filesystem::path> pages;      // the PCX pages in the queue
  int pagesSent = 0;                             // by the caller, when more than came
};

struct KeptFax {
  std::vector<std::filesystem::path> files;  // what was written; none when it failed
  std::string error;                         // why not, in one line
  // Waiting will not mend it (a page in the queue that cannot be read);
  // else the write is worth trying again (a full or unwritable folder).
  bool lasting = false;
};

class Inbox {
 public:
  virtual ~Inbox() = default;
  virtual KeptFax Keep(const ReceivedFax& fax, const std::filesystem::path& folder) const = 0;
};

}  // namespace cas
