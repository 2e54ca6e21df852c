#pragma once
// TIVORA's installation: the checks, the settings, the status window, the
// poll in the keyboard's background, the two named entries, and the
// program staying resident in the host.
#include <cstddef>
#include <string_view>

#include "platform/env/env.h"
#include "platform/pc/program.h"

namespace monitor {

inline constexpr std::string_view kMonitorEntry = "TIVORA";
inline constexpr std::string_view kReloadEntry = "INITFAX";

// Heap left free beyond the used part when the monitor stays resident: the
// 256 bytes the monitor always kept, and room for the largest error box a
// hand-over may show (an 815-byte window record and a cell buffer of up to
// 255 x 1 cells), each rounded up to whole paragraphs, with room to spare.
inline constexpr std::size_t kResidentHeapReserve = 2048;
static_assert(kResidentHeapReserve >= 256 + 816 + 512);

// The program's entry, registered in the program table as "TIVORA".
void TivoraMain();

// The "INITFAX" entry: reloads MonitorSettings from the RIXO directory's
// FAX\DORIN.INI in the monitor's data (monitor). A missing file leaves zero
// settings; a shorter one gives its bytes and zeros after them, and a text
// it cuts off keeps only the characters it holds; of a longer one the
// first 2050 bytes count.
void LoadSettings(pc::ProgramContext& monitor);

// The "TIVORA" entry: the document name and the destination, in the
// monitor's data, with task switching locked throughout. Texts missing
// from args count as empty.
void HandOverEntry(pc::ProgramContext& monitor, const env::EntryArgs& args);

}  // namespace monitor
