#include "pages/win32/ComponentsPage.h"

#include "package/PackageFormat.h"

namespace vantro {

void TComponentsPage::ShowComponentsPage() {
  Host.Pages.HideMainPage();
  Tree.UpdateSizeLine(Texts.UIText(UITextSpaceLine.Index), Folders.System.ProgramFilesFolder);
  Host.Pages.EnterPage(TSetupPage::Components,
                       {&Controls.TreeComponents, &Controls.MemoComponent, &Controls.SizeLabel},
                       &Controls.TreeComponents);
  Host.Pages.ShowBack(ui::Bind(this, &TComponentsPage::ComponentsBack));
  Host.Pages.ShowProceed(ui::Bind(this, &TComponentsPage::ComponentsProceed));
  Host.Pages.ShowAbort();
  Tree.SaveSelection();
}

void TComponentsPage::ComponentsBack(ui::TObject&) {
  Tree.RestoreSelection();
  Host.Pages.ReturnToMainPage();
}

void TComponentsPage::ComponentsProceed(ui::TObject&) {
  // Without a licence the licence step goes straight on, as if it had been accepted.
  Host.Steps.EnterStep(TSetupStep::License);
}

}  // namespace vantro
