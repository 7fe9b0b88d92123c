#include "pages/win32/CompletionPage.h"

#include <windows.h>
// shellapi.h builds on the types windows.h declares.
#include <shellapi.h>

#include "package/PackageFormat.h"
#include "shared/VantroTypes.h"
#include "shared/win32/Handles.h"
#include "ui/Forms.h"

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

void TCompletionPage::ShowCompletion(bool errorsOccurred) {
  if (Model.SupportDll) Model.SupportDll->FinishVantroment(Model.RunState.LogPath);
  const TUITexts& texts = Model.Texts;
  const TProductIdentity& identity = Model.Identity;
  const std::string nameAndVersion = identity.ProductName + " " + identity.ProductVersion;
  Controls.LabelDone.SetCaption(errorsOccurred
                                    ? texts.Format(UITextCompletionWithErrors, nameAndVersion)
                                    : texts.Format(UITextCompletion, nameAndVersion));
  Controls.LabelDone.Show();
  const uint8_t flags = Model.Catalog.CompletionFlags;
  if (flags & cfRestart) {
    Controls.LabelReboot.SetCaption(texts.Text(UITextRebootLabel));
    Controls.BtnRebootNow.SetCaption(texts.Text(UITextRebootNow));
    Controls.BtnRebootLater.SetCaption(texts.Text(UITextRebootLater));
    Controls.LabelReboot.Show();
    Controls.BtnRebootNow.Show();
    Controls.BtnRebootLater.Show();
    Controls.BtnRebootNow.SetFocus();
    Host.Form.Repaint();
    return;
  }
  Controls.BtnDone.SetCaption(texts.Text(UITextDoneCaption));
  Controls.BtnDone.OnClick = [this](ui::TObject&) { Done(); };
  Controls.BtnDone.Show();
  Controls.BtnDone.SetFocus();
  Host.Form.Repaint();
  if (!(flags & cfKeepPage)) Done();
}

void TCompletionPage::FinishUnattended(bool restart, bool run) {
  if (Model.SupportDll) Model.SupportDll->FinishVantroment(Model.RunState.LogPath);
  const uint8_t flags = Model.Catalog.CompletionFlags;
  if (flags & cfRestart) {
    if (restart) RebootNow();
    return;
  }
  if (run && (flags & cfRunFile)) StartRunFile();
}

void TCompletionPage::ShowAborted() {
  const TUITexts& texts = Model.Texts;
  Controls.LabelDone.SetCaption(texts.Text(UITextAbortedLabel));
  Controls.LabelDone.Show();
  Controls.BtnDone.SetCaption(texts.Text(UITextFolderDialogOk));
  Controls.BtnDone.OnClick = [this](ui::TObject&) { Host.Steps.ExitSetup(); };
  Controls.BtnDone.Show();
  Controls.BtnDone.SetFocus();
  Host.Form.Repaint();
}

void TCompletionPage::Done() {
  TCatalog& catalog = Model.Catalog;
  const uint8_t flags = catalog.CompletionFlags;
  if (flags & cfOpenMenuFolder) {
    if (const TSpecialFolder* menu = Model.Folders.SpecialFolders.Find("%APPMENU%"))
      ShellExecuteA(Host.Form.Handle(), "open", menu->Path.c_str(), nullptr, nullptr,
                    SW_SHOWNORMAL);
  }
  if (flags & cfRunFile) StartRunFile();
  catalog.CompletionFlags = 0;
  Host.Steps.ExitSetup();
}

void TCompletionPage::StartRunFile() {
  const TCatalog& catalog = Model.Catalog;
  const auto& paths = Model.RunState.InstalledPaths;
  if (catalog.RunFile < paths.size() && !paths[catalog.RunFile].empty()) {
    const std::string& file = paths[catalog.RunFile];
    const std::string folder = ExtractFilePath(file);
    ShellExecuteA(Host.Form.Handle(), nullptr, file.c_str(), catalog.RunParams.c_str(),
                  folder.c_str(), SW_SHOWNORMAL);
  }
}

void TCompletionPage::RebootNow() {
  EnableShutdownPrivilege();
  ExitWindowsEx(EWX_REBOOT, 0);
  ui::Application.Terminate();
}

}  // namespace vantro
