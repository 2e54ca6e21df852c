#pragma once
// The host's command line.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rixo {

struct HostOptions {
  std::map<char, std::string> drives;         // letter -> host folder
  std::vector<std::pair<std::string, std::string>> environment;  // in order; empty value removes
  bool noEnvironment = false;
  bool noCas = false;
  bool ems = false;
  std::vector<std::string> runs;              // "PROGRAM ARGS", in order
  bool help = false;
};

struct ParseResult {
  std::optional<HostOptions> options;
  std::string error;  // one line, when options is empty
};

// Known program names are checked here too, so that a mistake is reported
// before the screen is touched.
ParseResult ParseOptions(const std::vector<std::string>& args, const std::vector<std::string>& programs);

// Where drive C: lives when nothing else is said: the user's data folder.
std::filesystem::path DefaultDriveFolder();

std::string UsageText();

}  // namespace rixo
