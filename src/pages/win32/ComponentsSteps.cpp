#include "app/SetupMain.h"

// The components page's steps on the setup window: entering it from the main page, and leaving
// it by Back, which discards its changes, or by Proceed, which joins the licence step.
namespace vantro {

void TFormSetup::BtnComponentsClick(ui::TObject&) {
  Pages.HideMainPage();
  ComponentsPage.UpdateSizeLine(Package.UIText(UITextSpaceLine.Index),
                                Folders.System.ProgramFilesFolder);
  Pages.EnterPage(TSetupPage::Components, {&TreeComponents, &MemoComponent, &LabelLicense},
                  &TreeComponents);
  Pages.ShowBack(ui::Bind(this, &TFormSetup::ComponentsBack));
  Pages.ShowProceed(ui::Bind(this, &TFormSetup::ComponentsProceed));
  Pages.ShowAbort();
  ComponentsPage.SaveSelection();
}

void TFormSetup::ComponentsBack(ui::TObject&) {
  ComponentsPage.RestoreSelection();
  Pages.ReturnToMainPage();
}

void TFormSetup::ComponentsProceed(ui::TObject&) {
  // The selection stays as the user left it.
  if (HasLicense()) {
    ShowLicensePage();
    return;
  }
  Pages.LeavePage();
  Pages.HidePageButtons();
  LicenseAccepted();
}

}  // namespace vantro
