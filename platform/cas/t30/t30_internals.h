#pragma once
// What of spandsp's T.30 and T.4 state no public call gives: the page
// coder's and decoder's row hooks, the page being coded and how far it has
// gone out. This is the one place that reads spandsp's internal structures,
// so a new spandsp means looking here only.
#include <cstddef>
#include <cstdint>

struct t30_state_s;

namespace cas::t30_internals {

using RowReader = int (*)(void* user, std::uint8_t buf[], std::size_t len);
using RowWriter = int (*)(void* user, const std::uint8_t buf[], std::size_t len);

// The page coder takes its rows from reader from now on (until it is set
// up afresh for the next document).
void ReadRowsFrom(t30_state_s* t30, RowReader reader, void* user);
// The page decoder hands its rows to writer, an empty row at a page's end.
void WriteRowsTo(t30_state_s* t30, RowWriter writer, void* user);
// The page the coder is on (0 = the document's first).
int CodingPage(const t30_state_s* t30);
// Of the page being coded or sent: its coded bytes, and those on the line.
std::int32_t PageBytes(const t30_state_s* t30);
std::int32_t PageBytesSent(const t30_state_s* t30);
// Whether the page being received is of fine resolution.
bool ReceivingFine(const t30_state_s* t30);

}  // namespace cas::t30_internals
