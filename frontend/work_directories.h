#pragma once
// PRAVEN's work directory and its DOC and GROUP folders.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/praven_data.h"

namespace frontend {

struct StartArguments {
  std::string faxDir;  // as the command line gives it, ending with "\"
  std::string refusedDir;  // a work directory too long to use, if one was given
  std::uint8_t rows = 25;
  std::uint16_t columns = 80;
};

// [directory [rows columns]]; rixoHome is the value of RIXO.
StartArguments ReadStartArguments(const std::vector<std::string>& params, std::string_view rixoHome);

// Sets FaxDir, DocDir and GroupDir from a work directory ending with "\".
void SetWorkDirectories(PravenData& p, std::string_view faxDir);

// Tells the user, in a box that any key closes, that a work directory was
// too long and which one is used instead.
void ReportRefusedWorkDirectory(const StartArguments& args);

// Creates FaxDir, its DOC and its GROUP folder; failures are passed over.
void CreateWorkDirectories(const PravenData& p);

}  // namespace frontend
