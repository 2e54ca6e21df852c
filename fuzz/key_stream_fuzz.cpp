// Keys from standard input when it is no terminal: the bytes fed in the
// pieces the parts make, keys taken after each, then the end of the stream.
// Every byte ends up in a key or is dropped: the decoder never holds on to
// a whole stream, and after the end nothing is left pending.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "platform/screen/key_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  screen::KeyStreamDecoder decoder;
  std::size_t keys = 0;
  for (const std::string& part : fuzz::Parts(data, size, 1)) {
    decoder.Feed(part);
    while (decoder.Next()) ++keys;
  }
  decoder.Finish();
  while (decoder.Next()) ++keys;
  if (keys > size || decoder.HasKey()) __builtin_trap();
  return 0;
}
