// The setup window's part in its pages: the click handlers of the pages' buttons, which forward
// to the pages, the moves from one step of the setup to the next that the pages ask for, and the
// installation run between the last page and the completion page.
#include "app/SetupMain.h"
#include "install/AccountedProgress.h"
#include "install/win32/InstallationRun.h"
#include "install/win32/ProgressRows.h"
#include "install/win32/RunSteps.h"

namespace vantro {

void TFormSetup::BtnExitClick(ui::TObject&) { ExitSetup(); }
void TFormSetup::BtnReadmeClick(ui::TObject&) { LicensePage.ShowReadme(); }
void TFormSetup::BtnInstallClick(ui::TObject&) { EnterStep(TSetupStep::License); }
void TFormSetup::BtnLicenseYesClick(ui::TObject&) { LicensePage.LicenseAccepted(); }
void TFormSetup::BtnPrintClick(ui::TObject&) { LicensePage.PrintText(); }
void TFormSetup::BtnComponentsClick(ui::TObject&) { ComponentsPage.ShowComponentsPage(); }
void TFormSetup::BtnAdvancedClick(ui::TObject&) { AdvancedPage.BtnAdvancedClick(); }
void TFormSetup::CheckComponentsDetailClick(ui::TObject& sender) {
  ComponentsPage.CheckComponentsDetailClick(sender);
}
void TFormSetup::BtnDoneClick(ui::TObject&) { CompletionPage.Done(); }
void TFormSetup::BtnRebootNowClick(ui::TObject&) {
  CloseBackground();
  CompletionPage.RebootNow();
}

bool TFormSetup::HasStep(TSetupStep step) const {
  return step != TSetupStep::License || LicensePage.HasLicense();
}

void TFormSetup::EnterStep(TSetupStep step) {
  switch (step) {
    case TSetupStep::License:
      LicensePage.ShowLicensePage();
      return;
    case TSetupStep::Identity:
      IdentityPage.ShowIdentityPage();
      return;
    case TSetupStep::Run:
      InstallationRun();
      return;
  }
}

void TFormSetup::ExitSetup() {
  PostMessage(WM_CLOSESETUP);
  CloseBackground();
}

void TFormSetup::InstallationRun() {
  Pages.EnterPage(TSetupPage::Installation, {});
  ErrorsOccurred = false;
  TRunOutcome outcome;
  {
    TProgressRows rows(*this, LabelIdentity.Top());
    TAccountedProgress progress(Switches.Mode == TSetupMode::Silent ? nullptr : &rows,
                                Switches.Unattended(),
                                [this](const std::string& line) { Account.Line(line); });
    TRunModel model{Catalog,
                    RunState,
                    Folders,
                    Package.UITexts(),
                    Package.Reader,
                    Package.Extraction,
                    Identity,
                    RunState.LogPath,
                    RunState.RegistryLog ? &*RunState.RegistryLog : nullptr,
                    RunState.ObsoleteFiles ? &*RunState.ObsoleteFiles : nullptr,
                    {},
                    {}};
    if (Account.IsOpen()) model.Account = [this](const std::string& line) { Account.Line(line); };
    TWin32RunSteps steps(ShellLink, Package.UITexts(), Folders, Catalog, RunState);
    TInstallationRun run(std::move(model), progress, &steps);
    outcome = run.Execute();
  }
  // The earlier installation's lists served this run only.
  RunState.RegistryLog.reset();
  RunState.ObsoleteFiles.reset();
  ErrorsOccurred = outcome.ErrorsOccurred;
  const bool restart = (Catalog.CompletionFlags & cfRestart) != 0;
  if (outcome.Aborted) {
    ExitCode = TSetupExit::Aborted;
    Account.Line("Aborted: the installation stopped part-way; its log lists what was done.");
  } else {
    ExitCode = InstalledExit(ErrorsOccurred, restart);
    Account.Line(ErrorsOccurred ? "Installed, but errors occurred."
                 : restart      ? "Installed; a restart finishes the installation."
                                : "Installed.");
  }
  if (!Switches.Unattended()) {
    if (outcome.Aborted)
      CompletionPage.ShowAborted();
    else
      CompletionPage.ShowCompletion(ErrorsOccurred);
    return;
  }
  if (!outcome.Aborted)
    CompletionPage.FinishUnattended(Switches.Restart == TRestartChoice::Always, Switches.Run);
  ExitSetup();
}

}  // namespace vantro
