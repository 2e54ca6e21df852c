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

// `rixo mail-in`'s, as a mail server takes them (sysexits.h), usage errors
// too: 75 has it keep the mail and deliver it again later.
inline constexpr int kMailInDone = 0;        // faxed, or answered
inline constexpr int kMailInUsage = 64;
inline constexpr int kMailInNoMail = 65;      // not a mail, or too large
inline constexpr int kMailInTryLater = 75;    // no workstation, no answer, no way to answer now
inline constexpr int kMailInRefused = 77;     // a sender not allowed

}  // namespace rixo
