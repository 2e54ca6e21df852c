#pragma once
// What of spandsp's T.30 and T.4 state no public call gives: the page
// coder's and decoder's row hooks, the page being coded and how far it has
// gone out, the page coming in and its judgement. This is the one place
// that reads spandsp's internal structures, so a new spandsp means looking
// here only.
#include <cstddef>
#include <cstdint>
#include <vector>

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

// A sending end sends a page again when the far end asks for it (RTN).
void AllowPageResend(t30_state_s* t30);
// Of a page coming in without error correction: its rows so far (0 when
// none came since the last page), and whether spandsp, judging them as it
// is about to, asks for the page again.
int PageRowsSoFar(t30_state_s* t30);
bool PageWillBeRefused(t30_state_s* t30);
// Its rows as decoded, before spandsp lets go of them.
std::vector<std::vector<std::uint8_t>> PageRows(t30_state_s* t30);
// Every row of that page counts as spoilt.
void SpoilPage(t30_state_s* t30);

// Receiving: a caller that had no answer to its training says its command
// (DCS) again, and spandsp, still waiting for the training it never heard,
// would refuse it. Called as that command comes in: spandsp takes it as it
// takes a caller's first command. False when spandsp was not waiting so.
bool TakeCommandAgain(t30_state_s* t30);

}  // namespace cas::t30_internals
