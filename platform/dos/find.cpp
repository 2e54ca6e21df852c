// Find first and next. The matches of a search are kept in the process;
// the DTA's reserved bytes carry the search's number and how far it got.
#include <cstring>
#include <map>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/names.h"
#include "platform/dos/paths.h"
#include "platform/dos/functions.h"
#include "platform/dos/service.h"

namespace dos {

namespace {

// Searches a program never finished are dropped, oldest first, past this.
constexpr std::size_t kKeptSearches = 64;

// Kept in the process's state and shared by both calls: FindFirst adds a search, FindNext carries
// one on. While the numbers ascend, begin() of the map is the oldest search.
struct Searches {
  std::map<std::uint32_t, std::vector<DirEntry>> open;
  std::uint32_t next = 1;
};

// Reserved bytes: drive, FCB pattern (11), attributes, next index (2), search number (4).
struct Reserved {
  std::uint8_t drive;
  char pattern[11];
  std::uint8_t attributes;
  pc::LeU16 index;
  pc::LeU32 search;
  std::uint8_t unused[2];
};
// The struct is copied byte for byte into and out of FindData's reserved area, so its fields must
// add up without padding: 1 + 11 + 1 + 2 + 4 + 2 = 21.
static_assert(sizeof(Reserved) == 21);

FindData ReadDta(Call& c) {
  FindData data{};
  c.Memory().Read(pc::SegmentOf(c.process->dta), pc::OffsetOf(c.process->dta),
                  {reinterpret_cast<std::uint8_t*>(&data), sizeof data});
  return data;
}

void WriteDta(Call& c, const FindData& data) {
  c.Memory().Write(pc::SegmentOf(c.process->dta), pc::OffsetOf(c.process->dta),
                   {reinterpret_cast<const std::uint8_t*>(&data), sizeof data});
}

// Fills the DTA with match index of the search and moves the search on.
ErrorCode Deliver(Call& c, Searches& searches, std::uint32_t id, Reserved reserved) {
  auto it = searches.open.find(id);
  // The index comes back from program memory, so it is checked against the list before use. A
  // search that was dropped or used up ends just like one without matches.
  if (it == searches.open.end() || reserved.index >= it->second.size()) {
    if (it != searches.open.end()) searches.open.erase(it);
    return kNoMoreFiles;
  }
  const DirEntry& entry = it->second[reserved.index];
  FindData data{};
  // The DTA must hold the index of the next match, so it is raised before the copy. With three
  // matches the calls leave 1, 2 and 3; at 3 the list is dropped, and a further FindNext finds no
  // search and gives kNoMoreFiles.
  reserved.index = static_cast<std::uint16_t>(reserved.index + 1);
  std::memcpy(data.reserved, &reserved, sizeof reserved);
  data.attribute = entry.attributes;
  data.time = entry.time;
  data.date = entry.date;
  data.size = entry.size;
  // The count takes in the terminating zero; the cap keeps the copy inside the field.
  std::memcpy(data.name, entry.name.c_str(), std::min<std::size_t>(entry.name.size() + 1, sizeof data.name));
  WriteDta(c, data);
  if (reserved.index >= it->second.size()) searches.open.erase(it);
  return kNoError;
}

ErrorCode FindFirst(Call& c) {
  if (!c.process) return kInvalidFunction;
  const std::string pattern = c.NameAt(c.regs.DS, c.regs.DX);
  const auto attributes = static_cast<std::uint8_t>(c.regs.CX);
  std::vector<DirEntry> found;
  if (const ErrorCode error = FindEntries(c.drives, c.process, pattern, attributes, found)) return error;
  Searches& searches = c.process->State<Searches>();
  const std::uint32_t id = searches.next++;
  // When the counter wraps, 0 is skipped as a search number.
  if (searches.next == 0) searches.next = 1;
  searches.open[id] = std::move(found);
  while (searches.open.size() > kKeptSearches) searches.open.erase(searches.open.begin());

  Reserved reserved{};
  const ParsedPath parsed = ParseDosPath(c.process, pattern);
  // The parsed drive counts from 0 for A:, the reserved byte from 1, so C: goes from 2 to 3.
  reserved.drive = static_cast<std::uint8_t>(parsed.path.drive + 1);
  const std::string fcb = FcbForm(parsed.path.parts.empty() ? "" : parsed.path.parts.back());
  std::memcpy(reserved.pattern, fcb.data(), sizeof reserved.pattern);
  reserved.attributes = attributes;
  reserved.index = 0;
  reserved.search = id;
  return Deliver(c, searches, id, reserved);
}

ErrorCode FindNext(Call& c) {
  if (!c.process) return kInvalidFunction;
  const FindData data = ReadDta(c);
  Reserved reserved{};
  std::memcpy(&reserved, data.reserved, sizeof reserved);
  // Only the search number and the index steer the lookup; the other reserved fields are just
  // handed back.
  return Deliver(c, c.process->State<Searches>(), reserved.search, reserved);
}

}  // namespace

void AddFindServices(ServiceTable& table) {
  table[function::kFindFirst] = FindFirst;
  table[function::kFindNext] = FindNext;
}

}  // namespace dos
