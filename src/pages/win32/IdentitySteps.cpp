#include "app/SetupMain.h"

// The identity page's steps on the setup window (its group: the heading and the hint label, which
// the page moves below its rows): entering it after the licence (or Install),
// going back to the licence or the main page, and proceeding to the installation run once the
// support DLL accepts the texts.
namespace vantro {

void TFormSetup::ShowIdentityPage() {
  if (!TIdentityPage::CanShow(IdentityFlags, SupportDll.get())) {
    BtnBack.Hide();
    InstallationRun();
    return;
  }
  IdentityPage.Build(IdentityFlags, Package.UITexts(), Identity, *SupportDll, BtnProceed.Top());
  // Announced once its rows are there.
  Pages.EnterPage(TSetupPage::Identity, {&LabelIdentity, &LabelHint});
  Pages.ShowBack(ui::Bind(this, &TFormSetup::IdentityBack));
  Pages.ShowProceed(ui::Bind(this, &TFormSetup::IdentityProceed));
  Pages.ShowAbort();
}

void TFormSetup::IdentityBack(ui::TObject&) {
  IdentityPage.DestroyRows();
  if (HasLicense()) {
    ShowLicensePage();
    return;
  }
  Pages.ReturnToMainPage();
}

void TFormSetup::IdentityProceed(ui::TObject&) {
  if (!IdentityPage.Proceed(*SupportDll)) return;
  Pages.LeavePage();
  Pages.HidePageButtons();
  IdentityPage.DestroyRows();
  InstallationRun();
}

}  // namespace vantro
