#pragma once
// The whole runtime.
#include "platform/rtl/dos_unit.h"
#include "platform/rtl/file.h"
#include "platform/rtl/io_result.h"
#include "platform/rtl/system.h"
