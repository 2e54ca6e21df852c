#include "frontend/praven.h"

#include <string>
#include <vector>

#include "common/environment.h"
#include "editor/editor_window.h"
#include "frontend/config_dialog.h"
#include "frontend/config_store.h"
#include "frontend/fax_menu.h"
#include "frontend/scan_dialog.h"
#include "frontend/send_dialog.h"
#include "frontend/work_directories.h"
#include "platform/rtl/rtl.h"
#include "queue/praven_data.h"

namespace frontend {

namespace {

std::vector<std::string> Params() {
  std::vector<std::string> params;
  for (int i = 1; i <= rtl::ParamCount(); ++i) params.push_back(rtl::ParamStr(i));
  return params;
}

// The queue's start-up reads or makes the configuration in the
// environment's own FAX folder before the command line is looked at.
void StartQueue() {
  SetWorkDirectories(rtl::GetEnv("RIXO") + "\\FAX\\");
  LoadOrCreateConfig(queue::Praven().FaxDir.View(), ConfigPresenceTest::kFileExists);
}

MenuActions Actions() {
  MenuActions actions;
  actions.editFax = editor::RunEditor;
  actions.sendFax = RunSendDialog;
  actions.scanFax = RunScanDialog;
  actions.configuration = RunConfigDialog;
  return actions;
}

}  // namespace

void PravenMain() {
  common::StartCommonLibrary();
  queue::PravenData& data = queue::Praven();
  StartQueue();
  common::Keyboard().GetBackgroundProc(data.SavedBackgroundProc);

  const StartArguments args = ReadStartArguments(Params(), rtl::GetEnv("RIXO"));
  data.ScreenRows = args.rows;
  data.ScreenColumns = args.columns;
  SetWorkDirectories(args.faxDir);
  CreateWorkDirectories();
  ReportRefusedWorkDirectory(args);
  LoadOrCreateConfig(data.FaxDir.View(), ConfigPresenceTest::kFileFound);
  MergeDriverInfo();

  RunFaxMenu(Actions());
  common::Keyboard().SetKeyMode(1);
  rtl::Halt(0);
}

}  // namespace frontend
