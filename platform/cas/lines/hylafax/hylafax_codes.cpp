/*
 * Turns the fax server's free status text into a CAS code by lowercasing it and searching it for
 * known phrases, the first table entry found in it deciding.
 */
#include "platform/cas/lines/hylafax/hylafax_codes.h"
#include "platform/text/upper_case.h"

#include <string>

namespace cas::hylafax {

namespace {

bool Says(const std::string& text, std::string_view words) { return text.find(words) != std::string::npos; }

}  // namespace

Code FailureCode(std::string_view status) {
  const std::string said = text::LowerCase(status);
  struct Word {
    std::string_view words;
    Code code;
  };
  // The first that the text says wins: "Busy signal detected; too many
  // attempts to dial" is a busy number.
  static constexpr Word kWords[] = {
      {"aborted by request", kAborted},
      {"killed", kAborted},
      {"busy", kDialRetries},
      {"no answer", kCantGetThrough},
      {"no carrier", kCantGetThrough},
      {"no response", kCantGetThrough},
      {"ringback", kCantGetThrough},
      {"kill time", kCantGetThrough},
      {"expired", kCantGetThrough},
      {"dialtone", kLineDead},
      {"dial tone", kLineDead},
      {"not a fax", kNoCapabilities},
      {"voice", kNoCapabilities},
      {"data modem", kNoCapabilities},
      {"modem", kHardwareCommands},
      {"dialstring", kBadPhoneNumber},
      {"phone number", kBadPhoneNumber},
      {"reject", kBadPhoneNumber},
      {"invalid", kBadPhoneNumber},
  };
  // Table order decides, not the place in the text, so a narrower phrase must stand above a wider
  // one: "data modem" gives kNoCapabilities only because it is tried before "modem", which gives
  // kHardwareCommands.
  for (const Word& w : kWords)
    if (Says(said, w.words)) return w.code;
  // An empty status, or one with no known phrase, ends here.
  return kLineDead;
}

}  // namespace cas::hylafax
