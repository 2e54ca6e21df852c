// The driver's journal as `rixo queue` and the driver read it: any bytes,
// read from the end for the last few entries. Those are the last entries a
// reading of the whole file finds, and each reads back to its own line.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "platform/cas/driver/journal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file = fuzz::FreshFolder() / "JOURNAL.TXT";
  support::WriteFile(file, std::string(reinterpret_cast<const char*>(data), size));
  const std::vector<cas::JournalEntry> all = cas::ReadJournal(file);
  for (std::size_t most : {1u, 3u, 10u}) {
    const std::vector<cas::JournalEntry> last = cas::ReadJournal(file, most);
    if (last.size() != std::min(most, all.size())) __builtin_trap();
    for (std::size_t i = 0; i < last.size(); ++i)
      if (cas::JournalLine(last[i]) != cas::JournalLine(all[all.size() - last.size() + i])) __builtin_trap();
  }
  for (const cas::JournalEntry& e : all) {
    const std::optional<cas::JournalEntry> again = cas::ParseJournalLine(cas::JournalLine(e));
    if (!again || cas::JournalLine(*again) != cas::JournalLine(e)) __builtin_trap();
  }
  return 0;
}
