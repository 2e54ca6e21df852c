#include "frontend/praven.h"

#include <string>
#include <vector>

#include "common/environment.h"
#include "editor/editor_window.h"
#include "frontend/config_dialog.h"
#include "frontend/config_store.h"
#include "frontend/fax_menu.h"
#include "frontend/praven_data.h"
#include "frontend/scan_dialog.h"
#include "frontend/send_dialog.h"
#include "frontend/work_directories.h"
#include "platform/pc/machine.h"
#include "platform/rtl/rtl.h"

namespace frontend {

namespace {

std::vector<std::string> Params() {
  std::vector<std::string> params;
  for (int i = 1; i <= rtl::ParamCount(); ++i) params.push_back(rtl::ParamStr(i));
  return params;
}

// The queue's start-up reads or makes the configuration in the
// environment's own FAX folder before the command line is looked at.
void StartQueue(PravenData& data) {
  SetWorkDirectories(data, rtl::GetEnv("RIXO") + "\\FAX\\");
  LoadOrCreateConfig(data.config, data.FaxDir.View(), ConfigPresenceTest::kFileExists);
}

MenuActions Actions(PravenData& data) {
  MenuActions actions;
  actions.editFax = [&data] { editor::RunEditor(data.editor, EditorSettingOf(data)); };
  actions.sendFax = [&data] { RunSendDialog(data); };
  actions.scanFax = [&data] { RunScanDialog(data); };
  actions.configuration = [&data] { RunConfigDialog(data); };
  return actions;
}

}  // namespace

void PravenMain() {
  common::StartCommonLibrary();
  // The program's records live in its own data object for the whole run.
  PravenData& data = pc::CurrentProgram().State<PravenData>();
  StartQueue(data);
  common::Keyboard().GetBackgroundProc(data.SavedBackgroundProc);

  const StartArguments args = ReadStartArguments(Params(), rtl::GetEnv("RIXO"));
  data.ScreenRows = args.rows;
  data.ScreenColumns = args.columns;
  SetWorkDirectories(data, args.faxDir);
  CreateWorkDirectories(data);
  ReportRefusedWorkDirectory(args);
  LoadOrCreateConfig(data.config, data.FaxDir.View(), ConfigPresenceTest::kFileFound);
  MergeDriverInfo(data);

  RunFaxMenu(Actions(data));
  common::Keyboard().SetKeyMode(1);
  rtl::Halt(0);
}

}  // namespace frontend
