/*
 * Turns what CUPS hands over for one print job into a number to dial, a destination name, an owner
 * and a folder, and turns the send's exit code back into a CUPS one. FaxJobFor parses the option
 * text and the device URI first, then lets a job option win over the same value from the URI. Bad
 * input is reported through the job's error with the number left empty, so a caller checks error
 * before it uses the rest.
 */
#include "apps/cups/fax_job.h"

#include <cups/backend.h>
#include <cups/cups.h>

#include <cctype>

#include "apps/rixo/exit_codes.h"
#include "apps/office/fax_number.h"
#include "apps/rixo/command_words.h"
#include "platform/text/cp437.h"

namespace cups_backend {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// One pass only: %2541 gives %41, not A, and a percent sign without two hex digits after it stays
// as it is.
std::string PercentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i] == '+' ? ' ' : text[i];
    }
  }
  return out;
}

struct UriParts {
  std::string number;
  std::string to;
  std::string owner;
  std::string drive;
};

// rixo:/NUMBER, rixo://NUMBER or rixo:NUMBER, with ?to=NAME after it.
UriParts SplitUri(std::string_view uri) {
  UriParts parts;
  const std::size_t colon = uri.find(':');
  if (colon == std::string_view::npos) return parts;
  std::string_view rest = uri.substr(colon + 1);
  while (rest.starts_with('/')) rest.remove_prefix(1);
  const std::size_t query = rest.find('?');
  // Without a question mark query is npos, and substr then takes the whole rest as the number.
  parts.number = PercentDecoded(rest.substr(0, query));
  if (query == std::string_view::npos) return parts;
  std::string_view pairs = rest.substr(query + 1);
  while (!pairs.empty()) {
    const std::size_t amp = pairs.find('&');
    // Pairs are cut at & before decoding, so to=A%26B gives the name A&B. Unknown keys are passed
    // over, and of a repeated key the last one counts.
    const std::string_view pair = pairs.substr(0, amp);
    if (pair.starts_with("to=")) parts.to = PercentDecoded(pair.substr(3));
    if (pair.starts_with("drive=")) parts.drive = PercentDecoded(pair.substr(6));
    if (pair.starts_with("owner=")) parts.owner = PercentDecoded(pair.substr(6));
    pairs = amp == std::string_view::npos ? std::string_view() : pairs.substr(amp + 1);
  }
  return parts;
}

// Owns the array cupsParseOptions allocates; a copy would free it a second time.
class Options {
 public:
  explicit Options(const char* text) { count_ = cupsParseOptions(text ? text : "", 0, &options_); }
  ~Options() { cupsFreeOptions(count_, options_); }
  Options(const Options&) = delete;
  Options& operator=(const Options&) = delete;
  std::string Get(const char* name) const {
    const char* value = cupsGetOption(name, count_, options_);
    return value ? value : "";
  }

 private:
  int count_ = 0;
  cups_option_t* options_ = nullptr;
};

}  // namespace

FaxJob FaxJobFor(std::string_view deviceUri, const char* optionText, std::string_view title) {
  const Options options(optionText);
  const UriParts uri = SplitUri(deviceUri);
  FaxJob job;
  job.name = options.Get("fax-name");
  if (job.name.empty()) job.name = uri.to;
  // An empty or unknown owner passes here and is refused by BecomePrinterOwner, which looks the
  // user up.
  job.owner = uri.owner;
  job.driveC = uri.drive;
  // Counted as the driver's records hold it, a character a byte.
  if (text::Utf8ToCp437(job.name).size() > 31 || !rixo::PrintableText(job.name)) {
    job.error = "\"" + job.name + "\" is not a destination's name: at most 31 characters";
    return job;
  }
  if (!job.driveC.empty() && (!job.driveC.starts_with("/") || !rixo::PrintableText(job.driveC))) {
    job.error = "the printer's drive \"" + job.driveC + "\" is not a folder's full path";
    return job;
  }
  struct Source {
    std::string written;
    const char* what;
  } sources[] = {{options.Get("fax-number"), "the job's fax-number option"},
                 {uri.number, "the printer's device URI"}};
  // The first source with any text decides: a fax-number that DialNumber turns down ends in an
  // error even when the URI holds a good number.
  for (const Source& source : sources) {
    if (source.written.empty()) continue;
    job.number = office::DialNumber(source.written);
    if (job.number.empty()) job.error = "\"" + source.written + "\" from " + source.what + " is not a fax number";
    return job;
  }
  // A title is often a file's name; it counts only when it is a number.
  job.number = office::DialNumber(title);
  if (job.number.empty())
    job.error = "no fax number: give one with -o fax-number=NUMBER, in the printer's URI (rixo:/NUMBER) or as the "
                "job's title";
  return job;
}

// RunSend's -1, for a child that a signal ended or that was never forked, matches no case and
// becomes CUPS_BACKEND_FAILED.
int BackendExitCode(int sendExitCode) {
  switch (sendExitCode) {
    case rixo::kCommandOk:
      return CUPS_BACKEND_OK;
    case rixo::kCommandNoWorkstation:
    case rixo::kHandoverNoMonitor:
      return CUPS_BACKEND_RETRY;
    case rixo::kSendUnreadable:
    case rixo::kHandoverBoxRefusal:
    case rixo::kHandoverNoDocument:
    case rixo::kHandoverDriverRefusal:
      return CUPS_BACKEND_CANCEL;
    default:
      // No answer in time (the fax may be queued), pages not written, ...
      return CUPS_BACKEND_FAILED;
  }
}

}  // namespace cups_backend
