// The uninstaller's window: titled with the product, it asks whether to remove the product,
// shows the removal's progress and says how it went.
#pragma once

#include "model/InstallLogReader.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"
#include "uninstall/UninstallCommand.h"

namespace vantro {

class TFormUninstall : public ui::TForm {
 public:
  TFormUninstall(const TInstallLogData& log, const std::string& logPath);
  // Asks, removes and tells, then closes the window; gives the exit code.
  TUninstallExit Execute();

  ui::TLabel LabelAction;
  ui::TGauge GaugeProgress;

 private:
  const TInstallLogData& Log;
  std::string LogPath;
};

// Without a window: removes and gives the exit code for the result.
TUninstallExit RemoveSilently(const TInstallLogData& log, const std::string& logPath);

}  // namespace vantro
