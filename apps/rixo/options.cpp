/*
 * Turns the host's arguments into a HostOptions or one error line, and makes the usage text and
 * the default folder of drive C:. ParseOptions walks the arguments once and passes the values of
 * --drive, --env and --run to a helper each, which writes into the options being built and returns
 * an error text, or nullopt when the value was taken. The first error ends the walk and the
 * half-filled options are dropped.
 */
#include "apps/rixo/options.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "apps/rixo/commands.h"
#include "platform/text/upper_case.h"

namespace rixo {

namespace {

// The first word of a run line in upper case, leading spaces skipped: "  praven /x" gives
// "PRAVEN". Empty when the line holds nothing but spaces.
std::string ProgramName(std::string_view run) {
  const auto start = run.find_first_not_of(' ');
  if (start == std::string_view::npos) return "";
  const auto end = run.find(' ', start);
  return text::UpperCase(run.substr(start, end == std::string_view::npos ? run.npos : end - start));
}

std::optional<std::string> ParseDrive(std::string_view value, HostOptions& out) {
  const auto eq = value.find('=');
  // The '=' must stand at index 1, which also proves that value[0] exists: an empty value gives
  // npos and the letter is not looked at.
  if (eq != 1 || !std::isalpha(static_cast<unsigned char>(value[0])))
    return "--drive takes X=DIR, a drive letter and a folder: " + std::string(value);
  if (value.size() == 2) return "--drive " + std::string(value) + " names no folder";
  // The key is the letter in upper case, so a later --drive c=DIR replaces an earlier C=DIR.
  out.drives[text::UpperCase(value[0])] = std::string(value.substr(2));
  return std::nullopt;
}

std::optional<std::string> ParseEnv(std::string_view value, HostOptions& out) {
  const auto eq = value.find('=');
  if (eq == std::string_view::npos || eq == 0) return "--env takes NAME=VALUE: " + std::string(value);
  // Split at the first '=' only: path=A=B gives PATH and "A=B", and NAME= keeps an empty value,
  // the mark for removal. Repeated names all stay in the list.
  out.environment.emplace_back(text::UpperCase(value.substr(0, eq)), std::string(value.substr(eq + 1)));
  return std::nullopt;
}

std::optional<std::string> ParseRun(std::string_view value, const std::vector<std::string>& programs,
                                    HostOptions& out) {
  const std::string name = ProgramName(value);
  if (name.empty()) return std::string("--run names no program");
  // name is in upper case by now, so programs must hold its names that way to match.
  if (std::find(programs.begin(), programs.end(), name) == programs.end())
    return "unknown program: " + name;
  out.runs.emplace_back(value);
  return std::nullopt;
}

std::string CommandList() {
  std::string list;
  for (const Command& command : Commands())
    list += "  " + CommandSynopsis(command) + "\n      " + command.summary + "\n";
  return list;
}

}  // namespace

ParseResult ParseOptions(const std::vector<std::string>& args, const std::vector<std::string>& programs) {
  HostOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool takesValue = arg == "--drive" || arg == "--env" || arg == "--run";
    // Checked before the ++i below, which would otherwise read past the end of args.
    if (takesValue && i + 1 >= args.size()) return {std::nullopt, arg + " needs a value"};
    std::optional<std::string> error;
    if (arg == "--help" || arg == "-h") {
      // Help does not end the walk: a wrong argument after it is still an error.
      options.help = true;
    } else if (arg == "--no-env") {
      options.noEnvironment = true;
    } else if (arg == "--no-cas") {
      options.noCas = true;
    } else if (arg == "--ems") {
      options.ems = true;
    } else if (arg == "--drive") {
      error = ParseDrive(args[++i], options);
    } else if (arg == "--env") {
      error = ParseEnv(args[++i], options);
    } else if (arg == "--run") {
      error = ParseRun(args[++i], programs, options);
    } else if (!arg.starts_with("-")) {
      error = "unknown command: " + arg + " (rixo --help lists the commands)";
    } else {
      error = "unknown option: " + arg;
    }
    if (error) return {std::nullopt, *error};
  }
  return {std::move(options), ""};
}

std::filesystem::path DefaultDriveFolder() {
  // A variable that is set but empty counts as unset, which keeps the path from becoming relative
  // to the current folder.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::filesystem::path(data) / "rixo" / "C";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "rixo" / "C";
  return std::filesystem::temp_directory_path() / "rixo" / "C";
}

std::string UsageText() {
  return "usage: rixo [--drive X=DIR]... [--env NAME=VALUE]... [--no-env] [--no-cas] [--ems]\n"
         "            [--run \"PROGRAM ARGS\"]...\n"
         "       rixo COMMAND [--drive X=DIR]... [--wait SECONDS] ARGS...\n"
         "\n"
         "Boots the PC with drive C: in the user's data folder (or as --drive says), the RIXO\n"
         "environment and the CAS fax driver, then runs TIVORA and PRAVEN (or the --run programs\n"
         "in order). --env NAME= removes a variable; --no-env boots without the environment,\n"
         "--no-cas without the fax driver, --ems with expanded memory.\n"
         "\n"
         "Commands, each for the workstation of the C: folder given with --drive C=DIR (or the\n"
         "default one; other letters map drives as for the host), waiting at most --wait seconds\n"
         "(30) for its answer, connecting included:\n" +
         CommandList();
}

}  // namespace rixo
