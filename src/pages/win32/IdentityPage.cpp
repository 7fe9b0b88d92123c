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

std::string TIdentityPage::TakeUnattended(const std::array<std::optional<std::string>, 4>& values) {
  const bool shows = TIdentityFields::CanShow(IdentityFlags, SupportDll.get());
  for (size_t field = 0; field < values.size(); ++field)
    if (values[field] && (!shows || (IdentityFlags >> field & 1) == 0))
      return "/FIELD" + std::to_string(field + 1) + ": this setup asks for no such field.";
  if (!shows) return {};
  TIdentityBuffers& buffers = Fields.IdentityBuffers;
  SupportDll->InitIdentity(Identity.PublisherName, Identity.ProductName, Identity.ProductVersion);
  for (size_t field = 0; field < values.size(); ++field)
    buffers.Show(field, (IdentityFlags >> field & 1) != 0);
  SupportDll->LoadIdentity(buffers);
  for (size_t field = 0; field < values.size(); ++field) {
    if (!values[field]) continue;
    if (values[field]->size() >= TIdentityBuffers::kFieldSize)
      return "/FIELD" + std::to_string(field + 1) + ": the value is longer than " +
             std::to_string(TIdentityBuffers::kFieldSize - 1) + " characters.";
    buffers.SetText(field, *values[field]);
  }
  if (!SupportDll->ValidIdentity(buffers))
    return "The setup's support DLL does not accept the identity given with /FIELD1 to /FIELD4.";
  SupportDll->SaveIdentity(buffers);
  return {};
}

}  // namespace vantro
