#pragma once
// SANE's library, loaded the first time a scan asks for it rather than at
// the start of every program that links the driver: it and the libraries it
// brings (USB, udev, XML, ICU) are a third of the workstation's start-up.
#include <sane/sane.h>

namespace cas {

struct SaneLibrary {
  decltype(&::sane_init) init;
  decltype(&::sane_exit) exit;
  decltype(&::sane_open) open;
  decltype(&::sane_close) close;
  decltype(&::sane_cancel) cancel;
  decltype(&::sane_get_option_descriptor) get_option_descriptor;
  decltype(&::sane_control_option) control_option;
  decltype(&::sane_get_parameters) get_parameters;
  decltype(&::sane_start) start;
  decltype(&::sane_read) read;
  decltype(&::sane_strstatus) strstatus;
};

// The library, loaded once and kept; nothing when it cannot be loaded.
const SaneLibrary* Sane();

}  // namespace cas
