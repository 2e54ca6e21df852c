/*
 * Applies the settings text line by line to an OfficeSettings that starts with the defaults.
 * ApplyLine looks the key up in a table of setters; a setter either stores the value and returns
 * an empty string, or returns why it refuses. ParseOfficeSettings joins these reasons, with their
 * line numbers, into one message, and a refused line does not stop the ones after it.
 */
#include "apps/office/office_settings.h"

#include <functional>
#include <map>

#include "apps/office/plain_text.h"
#include "apps/office/user_folder.h"
#include "platform/text/trim.h"
#include "platform/text/upper_case.h"

namespace office {

namespace {

// Why a value makes no sense, or empty.
using Setter = std::function<std::string(const std::string& value, OfficeSettings& s)>;

// Builds a setter for one string field, chosen by a pointer to member. A value over the limit is
// refused and leaves the field as it was.
Setter Text(std::string OfficeSettings::*field, std::size_t most) {
  return [field, most](const std::string& value, OfficeSettings& s) {
    if (value.size() > most) return "is longer than " + std::to_string(most) + " characters";
    s.*field = value;
    return std::string();
  };
}

std::string SetCoverTemplate(const std::string& value, OfficeSettings& s) {
  if (value.empty()) return "needs a file";
  s.coverTemplate = value;
  return "";
}

// "a@example.com @example.org ...": whole addresses or domains.
std::string AddAllowed(const std::string& value, OfficeSettings& s) {
  std::size_t at = 0;
  bool any = false;
  while ((at = value.find_first_not_of(" \t,", at)) != std::string::npos) {
    // The last word has no separator after it, so npos is cut down to the size; the next search
    // then starts at the end and finishes the loop.
    const std::size_t end = std::min(value.find_first_of(" \t,", at), value.size());
    const std::string word = text::LowerCase(value.substr(at, end - at));
    // One '@' with something after it is required: "@example.org" passes with sign at 0, while
    // "name@" and "a@b@c" are refused.
    const std::size_t sign = word.find('@');
    if (sign == std::string::npos || sign + 1 == word.size() || word.find('@', sign + 1) != std::string::npos)
      return "takes addresses (name@example.com) or domains (@example.com): " + word;
    // Words are appended, so repeated mail-in-allow lines add up, and words before a refused one
    // stay in the list.
    s.mailInAllow.push_back(word);
    any = true;
    at = end;
  }
  return any ? "" : "needs an address or a domain";
}

std::string SetCover(const std::string& value, OfficeSettings& s) {
  const std::string word = text::LowerCase(value);
  if (word != "yes" && word != "no") return "is yes or no";
  s.mailInCover = word == "yes";
  return "";
}

// Built on the first call. The keys here must be in lower case, since ApplyLine lowers a key
// before looking it up.
const std::map<std::string, Setter>& Setters() {
  static const std::map<std::string, Setter> kSetters{
      {"sender-name", Text(&OfficeSettings::senderName, 31)},
      {"fax-id", Text(&OfficeSettings::faxId, 20)},
      {"cover-template", SetCoverTemplate},
      {"mail-in-allow", AddAllowed},
      {"mail-in-cover", SetCover},
  };
  return kSetters;
}

std::string ApplyLine(const std::string& line, OfficeSettings& s) {
  // The first '=' splits the line, so a value may itself contain more of them.
  const std::size_t eq = line.find('=');
  if (eq == std::string::npos) return "no \"key = value\"";
  const std::string key = text::LowerCase(text::Trim(line.substr(0, eq)));
  const auto it = Setters().find(key);
  if (it == Setters().end()) return "unknown key \"" + key + "\"";
  const std::string why = it->second(text::Trim(line.substr(eq + 1)), s);
  return why.empty() ? "" : key + " " + why;
}

}  // namespace

OfficeSettingsLoad ParseOfficeSettings(std::string_view text, const std::filesystem::path& file) {
  OfficeSettingsLoad load;
  std::string faults;
  const std::vector<std::string> lines = Lines(text);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string line = text::Trim(lines[n]);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (const std::string why = ApplyLine(line, load.settings); !why.empty())
      faults += (faults.empty() ? "" : "; ") + ("line " + std::to_string(n + 1) + ": " + why);
  }
  if (!faults.empty()) load.message = file.string() + ": " + faults + " (passed over)";
  // A relative template is taken from the settings file's folder, not the working directory:
  // "fax.txt" named in /home/a/rixo.conf becomes /home/a/fax.txt.
  const std::filesystem::path& cover = load.settings.coverTemplate;
  if (!cover.empty() && cover.is_relative()) load.settings.coverTemplate = file.parent_path() / cover;
  return load;
}

OfficeSettingsLoad LoadOfficeSettings(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / kSettingsFileName;
  std::error_code ec;
  // With ec a failed lookup gives false instead of an exception, and so counts as a missing file.
  if (!std::filesystem::exists(file, ec)) return {};
  const std::optional<std::string> text = ReadSmallFile(file);
  if (!text) return {{}, file.string() + ": cannot be read (the defaults are used)"};
  return ParseOfficeSettings(*text, file);
}

}  // namespace office
