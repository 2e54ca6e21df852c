/*
 * Passes the arguments to RunBackend and exits with its result.
 */
#include "apps/cups/backend.h"

int main(int argc, char** argv) { return cups_backend::RunBackend(argc, argv); }
