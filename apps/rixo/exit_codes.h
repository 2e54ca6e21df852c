#pragma once
// The exit codes of the `rixo` sub-commands, which scripts and the CUPS
// backend go by. Every command shares 0, 1, 2 and 4; a command's own are 3
// and from 5 on.
namespace rixo {

inline constexpr int kCommandOk = 0;
inline constexpr int kCommandNoWorkstation = 1;
inline constexpr int kCommandUsage = 2;
inline constexpr int kCommandNoAnswer = 4;

// `rixo handover`'s own; `rixo send` passes them on from its hand-overs.
inline constexpr int kHandoverNoMonitor = 3;
inline constexpr int kHandoverBoxRefusal = 5;  // TIVORA's error box
inline constexpr int kHandoverNoDocument = 6;
inline constexpr int kHandoverDriverRefusal = 7;

// `rixo send`'s own, beside those of `rixo handover`.
inline constexpr int kSendUnreadable = 2;  // a file cannot be faxed (also: usage)
inline constexpr int kSendNotWritten = 8;  // the pages could not be written
inline constexpr int kSendSomeNotQueued = 9;  // several destinations, some of them not queued

}  // namespace rixo
