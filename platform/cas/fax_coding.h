#pragma once
// Fax page coding straight from packed rows: T.4 one- and two-dimensional
// coding and T.6, as the data of one TIFF strip. Each row is coded from its
// colour changes, found a machine word at a time, so blank stretches of a
// page cost next to nothing.
#include <cstdint>
#include <vector>

#include "platform/cas/pcx.h"

namespace cas {

enum class FaxCoding {
  kT4OneD,  // modified Huffman, an EOL before every row
  kT4TwoD,  // modified READ: at least every kT4RowsPerOneD-th row one-dimensional, the rest against the row above
  kT6,      // modified modified READ: every row against the row above, no EOLs
};

// At fine resolution T.4 allows a one-dimensional row no less often than every fourth.
inline constexpr int kT4RowsPerOneD = 4;

// The page's rows coded, ending in RTC (T.4) or EOFB (T.6). The first pixel
// of a row is the top bit of the first byte, as TIFF's fill order 1 has it.
std::vector<std::uint8_t> EncodeFaxPage(const Bitmap& page, FaxCoding coding);

// The positions in a row where the colour changes, left to right, starting
// from white: the first is where the first black run begins.
void RowChanges(const Bitmap& page, int y, std::vector<int>& changes);

}  // namespace cas
