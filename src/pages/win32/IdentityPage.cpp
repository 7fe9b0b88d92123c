#include "pages/win32/IdentityPage.h"

namespace vantro {

void TIdentityPage::ShowIdentityPage() {
  if (!TIdentityFields::CanShow(IdentityFlags, SupportDll.get())) {
    Host.BtnBack.Hide();
    Host.Steps.EnterStep(TSetupStep::Run);
    return;
  }
  Fields.Build(IdentityFlags, Texts, Identity, *SupportDll, Host.BtnProceed.Top());
  // Announced once its rows are there.
  Host.Pages.EnterPage(TSetupPage::Identity, {&Host.LabelIdentity, &Host.LabelHint});
  Host.Pages.ShowBack(ui::Bind(this, &TIdentityPage::IdentityBack));
  Host.Pages.ShowProceed(ui::Bind(this, &TIdentityPage::IdentityProceed));
  Host.Pages.ShowAbort();
}

void TIdentityPage::IdentityBack(ui::TObject&) {
  Fields.DestroyRows();
  if (Host.Steps.HasStep(TSetupStep::License)) {
    Host.Steps.EnterStep(TSetupStep::License);
    return;
  }
  Host.Pages.ReturnToMainPage();
}

void TIdentityPage::IdentityProceed(ui::TObject&) {
  if (!Fields.Proceed(*SupportDll)) return;
  Host.Pages.LeavePage();
  Host.Pages.HidePageButtons();
  Fields.DestroyRows();
  Host.Steps.EnterStep(TSetupStep::Run);
}

}  // namespace vantro
