// What follows the installation run on the setup window: the completion page (done, or the
// restart page when files wait for the next restart) and the aborted state, and what their
// buttons do: leave, open the program menu folder, start the installed program, or restart.
#pragma once

#include <memory>

#include "model/Catalog.h"
#include "model/Folders.h"
#include "model/ProductIdentity.h"
#include "model/RunState.h"
#include "model/win32/SupportDll.h"
#include "package/UITexts.h"
#include "pages/win32/PageHost.h"
#include "ui/StdCtrls.h"

namespace vantro {

struct TCompletionPageControls {
  ui::TLabel& LabelDone;
  ui::TLabel& LabelReboot;
  ui::TButton& BtnDone;
  ui::TButton& BtnRebootNow;
  ui::TButton& BtnRebootLater;
};

// What the completion page reads; everything must outlive the page.
struct TCompletionModel {
  const TUITexts& Texts;
  TCatalog& Catalog;  // its CompletionFlags are cleared on leaving through BtnDone
  const TInstallFolders& Folders;
  const TRunState& RunState;
  const TProductIdentity& Identity;
  const std::unique_ptr<TSupportDll>& SupportDll;
};

class TCompletionPage {
 public:
  TCompletionPage(const TPageHost& host, TCompletionPageControls controls, TCompletionModel model)
      : Host(host), Controls(controls), Model(model) {}

  // After a run that went to its end: tells the support DLL, shows the done or restart page and
  // leaves at once unless the package asks to wait there (or a restart is needed).
  // errorsOccurred: a failure of the run was put to the user.
  void ShowCompletion(bool errorsOccurred);
  // After a run that went to its end with nobody at the screen: tells the support DLL; then
  // restarts Windows when the run needs it and restart says so, or else starts the installed
  // program when run says so and the package offers it. Opens no folder and leaves the setup to
  // its caller.
  void FinishUnattended(bool restart, bool run);
  // After a run that stopped: its one button leaves setup.
  void ShowAborted();

  // BtnDone on the done page: opens the program menu folder and starts the installed program as
  // the package asks, then leaves setup.
  void Done();
  // BtnRebootNow: asks Windows to restart and ends the program.
  void RebootNow();

 private:
  // The package's program to start at the end, from its installed path, when it was installed.
  void StartRunFile();

  const TPageHost& Host;
  TCompletionPageControls Controls;
  TCompletionModel Model;
};

}  // namespace vantro
