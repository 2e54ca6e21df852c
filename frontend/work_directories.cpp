#include "frontend/work_directories.h"

#include <algorithm>

#include "common/numbers.h"
#include "common/text.h"
#include "common/windows.h"
#include "platform/rtl/rtl.h"

namespace frontend {

namespace {

// The longest work directory whose GROUP folder still fits the 30
// characters a directory field holds: a longer one would send documents to
// a cut, different path.
constexpr std::size_t kLongestWorkDir = 30 - std::string_view("GROUP\\").size();

std::string WithBackslash(std::string dir) {
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  return dir;
}

// A decimal parameter that converts completely, or the fallback.
std::int16_t NumberOr(std::string_view text, std::int16_t fallback) {
  std::int16_t error = 0;
  const std::int16_t value = common::IntOf(text, error);
  return error == 0 ? value : fallback;
}

}  // namespace

StartArguments ReadStartArguments(const std::vector<std::string>& params, std::string_view rixoHome) {
  StartArguments args;
  const std::string fallback = WithBackslash(std::string(rixoHome) + "\\FAX");
  args.faxDir = params.empty() ? fallback : WithBackslash(common::UpperText(params[0]));
  if (args.faxDir.size() > kLongestWorkDir) {
    rtl::WriteLn("Work directory too long, using " + fallback + ": " + args.faxDir);
    args.refusedDir = args.faxDir;
    args.faxDir = fallback;
  }
  if (params.size() == 3) {
    args.rows = static_cast<std::uint8_t>(NumberOr(params[1], 25));
    args.columns = static_cast<std::uint16_t>(NumberOr(params[2], 80));
  }
  return args;
}

void ReportRefusedWorkDirectory(const StartArguments& args) {
  if (args.refusedDir.empty()) return;
  // The line on standard output goes to the plain DOS screen, which the
  // user sees only after the run.
  const std::string message = "Work directory too long, using " + args.faxDir + "!!! ";
  common::AskKey("Error Message", std::string_view(message).substr(0, std::min<std::size_t>(message.size(), 77)),
                 "ALL");
}

void SetWorkDirectories(PravenData& p, std::string_view faxDir) {
  p.FaxDir = faxDir;
  p.DocDir = std::string(p.FaxDir.View()) + "DOC\\";
  p.GroupDir = std::string(p.FaxDir.View()) + "GROUP\\";
}

void CreateWorkDirectories(const PravenData& p) {
  const std::string faxDir(p.FaxDir.View());
  for (const std::string& dir : {faxDir.substr(0, faxDir.size() - 1), faxDir + "DOC", faxDir + "GROUP"}) {
    rtl::MkDir(dir);
    rtl::IOResult();  // an existing folder is no failure worth telling
  }
}

}  // namespace frontend
