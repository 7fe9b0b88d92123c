#include <windows.h>
// shellapi.h builds on the types windows.h declares.
#include <shellapi.h>

#include "app/SetupMain.h"
#include "install/win32/InstallationRun.h"
#include "install/win32/ProgressRows.h"
#include "install/win32/RunSteps.h"
#include "shared/VantroTypes.h"
#include "shared/win32/Handles.h"

// The setup window's installation run and what follows it: the completion page, the restart
// page and the aborted state, and the buttons that leave setup from them.
namespace vantro {

namespace {

// Asks for the shutdown privilege, without which a restart request fails on a system that
// guards it; nothing is reported, the request is made either way.
void EnableShutdownPrivilege() {
  TKernelHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY,
                        token.Receive()))
    return;
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  if (!LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid)) return;
  AdjustTokenPrivileges(token.Get(), FALSE, &privileges, 0, nullptr, nullptr);
}

}  // namespace

void TFormSetup::InstallationRun() {
  Pages.EnterPage(TSetupPage::Installation, {});
  ErrorsOccurred = false;
  TRunOutcome outcome;
  {
    TProgressRows rows(*this, LabelIdentity.Top());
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
                    {}};
    TWin32RunSteps steps(ShellLink, Package.UITexts(), Folders, Catalog, RunState);
    TInstallationRun run(std::move(model), rows, &steps);
    outcome = run.Execute();
  }
  // The earlier installation's lists served this run only.
  RunState.RegistryLog.reset();
  RunState.ObsoleteFiles.reset();
  ErrorsOccurred = outcome.ErrorsOccurred;
  if (outcome.Aborted)
    ShowAborted();
  else
    ShowCompletion();
}

void TFormSetup::ShowCompletion() {
  if (SupportDll) SupportDll->FinishVantroment(RunState.LogPath);
  const TUITexts& texts = Package.UITexts();
  const std::string nameAndVersion = Identity.ProductName + " " + Identity.ProductVersion;
  LabelDone.SetCaption(ErrorsOccurred ? texts.Format(UITextCompletionWithErrors, nameAndVersion)
                                      : texts.Format(UITextCompletion, nameAndVersion));
  LabelDone.Show();
  const uint8_t flags = Catalog.CompletionFlags;
  if (flags & cfRestart) {
    LabelReboot.SetCaption(texts.Text(UITextRebootLabel));
    BtnRebootNow.SetCaption(texts.Text(UITextRebootNow));
    BtnRebootLater.SetCaption(texts.Text(UITextRebootLater));
    LabelReboot.Show();
    BtnRebootNow.Show();
    BtnRebootLater.Show();
    BtnRebootNow.SetFocus();
    Repaint();
    return;
  }
  BtnDone.SetCaption(texts.Text(UITextDoneCaption));
  BtnDone.OnClick = ui::Bind(this, &TFormSetup::BtnDoneClick);
  BtnDone.Show();
  BtnDone.SetFocus();
  Repaint();
  if (!(flags & cfKeepPage)) BtnDoneClick(BtnDone);
}

void TFormSetup::ShowAborted() {
  const TUITexts& texts = Package.UITexts();
  LabelDone.SetCaption(texts.Text(UITextAbortedLabel));
  LabelDone.Show();
  BtnDone.SetCaption(texts.Text(UITextFolderDialogOk));
  BtnDone.OnClick = ui::Bind(this, &TFormSetup::BtnExitClick);
  BtnDone.Show();
  BtnDone.SetFocus();
  Repaint();
}

void TFormSetup::BtnDoneClick(ui::TObject&) {
  const uint8_t flags = Catalog.CompletionFlags;
  if (flags & cfOpenMenuFolder) {
    if (const TSpecialFolder* menu = Folders.SpecialFolders.Find("%APPMENU%"))
      ShellExecuteA(Handle(), "open", menu->Path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }
  if (flags & cfRunFile) {
    const auto& paths = RunState.InstalledPaths;
    if (Catalog.RunFile < paths.size() && !paths[Catalog.RunFile].empty()) {
      const std::string& file = paths[Catalog.RunFile];
      const std::string folder = ExtractFilePath(file);
      ShellExecuteA(Handle(), nullptr, file.c_str(), Catalog.RunParams.c_str(), folder.c_str(),
                    SW_SHOWNORMAL);
    }
  }
  Catalog.CompletionFlags = 0;
  PostMessage(WM_CLOSESETUP);
}

void TFormSetup::BtnRebootNowClick(ui::TObject&) {
  EnableShutdownPrivilege();
  ExitWindowsEx(EWX_REBOOT, 0);
  ui::Application.Terminate();
}

}  // namespace vantro
