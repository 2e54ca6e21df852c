#pragma once
// The "rixo" CUPS backend: prints to fax through `rixo send`.
//
//   rixo                                         lists the device kind
//   rixo JOB USER TITLE COPIES OPTIONS [FILE]    faxes the job (standard input without FILE)
//
// argv[0] (and DEVICE_URI) is the printer's URI,
// rixo:/[NUMBER]?owner=USER[&to=NAME][&drive=DIR]: the fax goes through the
// workstation of the printer's owner, as that user (printer_owner.h).
// One copy is faxed, whatever COPIES says. Messages go to standard error as
// INFO: and ERROR: lines; the exit code tells cupsd what to do with the job.
namespace cups_backend {

int RunBackend(int argc, char** argv);

}  // namespace cups_backend
