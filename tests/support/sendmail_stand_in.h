#pragma once
// A sendmail program for tests: a script that keeps the words it was run
// with and the message it was given, each mail in a file of its own, or
// refuses every mail as a busy mail server would (status 75).
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/host_files.h"
#include "tests/support/temp_folder.h"

namespace support {

class SendmailStandIn {
 public:
  SendmailStandIn() {
    WriteFile(Program(),
              "#!/bin/sh\n"
              "dir='" + folder_.Path().string() + "'\n"
              "if [ -e \"$dir/refuse\" ]; then\n"
              "  cat >/dev/null\n"
              "  echo '451 4.3.0 the mail system is busy, try later' >&2\n"
              "  exit 75\n"
              "fi\n"
              "n=$(date +%s%N)-$$\n"
              "printf '%s\\n' \"$@\" > \"$dir/mail-$n.args\"\n"
              "cat > \"$dir/mail-$n.part\" && mv \"$dir/mail-$n.part\" \"$dir/mail-$n.eml\"\n");
    chmod(Program().c_str(), 0755);
  }

  std::filesystem::path Program() const { return folder_.Path() / "sendmail"; }
  void Refuse(bool refuse) const {
    if (refuse) WriteFile(folder_.Path() / "refuse", "");
    else std::filesystem::remove(folder_.Path() / "refuse");
  }

  struct Kept {
    std::string args;     // one word a line
    std::string message;
  };
  // Every mail it took, in the order it took them.
  std::vector<Kept> Mails() const {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
      if (entry.path().extension() == ".eml") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<Kept> kept;
    for (const std::filesystem::path& file : files)
      kept.push_back({ReadFile(std::filesystem::path(file).replace_extension(".args")), ReadFile(file)});
    return kept;
  }

 private:
  TempFolder folder_{"sendmail-stand-in"};
};

}  // namespace support
