// A mail as `rixo mail-in` is handed it: read with GMime into its sender,
// recipients, text (an HTML body made text) and files, whatever its MIME
// structure, encodings and charsets.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "apps/office/html_text.h"
#include "apps/office/mail_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const office::IncomingMail mail = office::ReadMail(bytes);
  // Decoding never makes more than what came.
  for (const office::MailFile& file : mail.files)
    if (file.bytes.size() > size) __builtin_trap();
  (void)office::HtmlText(bytes);
  return 0;
}
