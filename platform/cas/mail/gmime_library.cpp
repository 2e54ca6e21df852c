/*
 * Starts GMime behind a once flag, so repeated or concurrent calls initialise it once.
 */
#include "platform/cas/mail/gmime_library.h"

#include <gmime/gmime.h>

#include <mutex>

namespace cas {

void UseGMime() {
  static std::once_flag once;
  std::call_once(once, [] { g_mime_init(); });
}

}  // namespace cas
