#include "uninstall/win32/FormUninstall.h"

#include "package/win32/FileOps.h"
#include "uninstall/UninstallIds.h"
#include "uninstall/win32/LogCommand.h"
#include "uninstall/win32/Removal.h"

namespace vantro {

namespace {

TUninstallExit ExitFor(const TRemovalReport& report) {
  if (!report.Left.empty()) return TUninstallExit::Left;
  if (!report.AtRestart.empty()) return TUninstallExit::AtRestart;
  return TUninstallExit::Removed;
}

}  // namespace

TFormUninstall::TFormUninstall(const TInstallLogData& log, const std::string& logPath)
    : TForm("TFormUninstall"),
      LabelAction(*this, uninstall_ids::LabelAction),
      GaugeProgress(*this, uninstall_ids::GaugeProgress),
      Log(log),
      LogPath(logPath) {
  SetBorderStyle(ui::TBorderStyle::bsDialog);
  SetPosition(ui::TPosition::poScreenCenter);
  SetClientSize(400, 86);
  SetCaption(UninstallText(log.Head, TUninstallText::Caption));
  LabelAction.SetAutoSize(false);
  LabelAction.SetWordWrap(true);
  LabelAction.SetBounds(12, 12, 376, 30);
  LabelAction.SetCaption(log.Head.ProductTitle);
  GaugeProgress.SetBounds(12, 50, 376, 22);
  GaugeProgress.SetForeColor(ui::TColor(GetSysColor(COLOR_ACTIVECAPTION)));
  GaugeProgress.SetBackColor(ui::TColor(GetSysColor(COLOR_WINDOW)));
  GaugeProgress.SetMaxValue(int(RemovalSteps(log)));
}

TUninstallExit TFormUninstall::Execute() {
  Show();
  ui::Application.ProcessMessages();
  const UINT question = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
  if (ui::Application.MessageBox(UninstallText(Log.Head, TUninstallText::Question), Caption(),
                                 question) != IDYES) {
    Close();
    return TUninstallExit::Declined;
  }
  LabelAction.SetCaption(UninstallText(Log.Head, TUninstallText::Progress));
  LabelAction.Repaint();
  // The product's own undoing comes first, while everything it may need is still there.
  RunLogCommand(Log.Head, false);
  const TRemovalReport report =
      RemoveInstallation(Log, LogPath, ProgramPath(), [this](size_t done) {
        GaugeProgress.SetProgress(int(done));
        GaugeProgress.Repaint();
      });
  const TUninstallExit exit = ExitFor(report);
  ui::Application.MessageBox(
      DoneMessage(Log.Head, !report.AtRestart.empty(), report.Left), Caption(),
      MB_OK | (exit == TUninstallExit::Left ? MB_ICONWARNING : MB_ICONINFORMATION));
  Close();
  return exit;
}

TUninstallExit RemoveSilently(const TInstallLogData& log, const std::string& logPath) {
  return ExitFor(RemoveInstallation(log, logPath, ProgramPath()));
}

}  // namespace vantro
