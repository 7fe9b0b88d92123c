#include "pages/win32/ComponentsPage.h"

#include "package/PackageFormat.h"

namespace vantro {

void TComponentsPage::ShowComponentsPage() {
  // The advanced flow lists the fixed components too; the simple flow never does, also after
  // the licence's Back has come from there.
  if (Tree.ShowsAll()) {
    Tree.BuildComponentTree(true);
    Controls.TreeComponents.SetShowRoot(false);
  }
  EnterPage(false);
  Host.Pages.ShowBack(ui::Bind(this, &TComponentsPage::ComponentsBack));
  Host.Pages.ShowProceed(ui::Bind(this, &TComponentsPage::ComponentsProceed));
  Host.Pages.ShowAbort();
}

void TComponentsPage::ShowAdvancedFlow(std::function<void()> previousPage) {
  PreviousPage = std::move(previousPage);
  Tree.BuildComponentTree(false);
  Controls.TreeComponents.SetShowRoot(false);
  Controls.CheckComponentsDetail.SetChecked(false);
  EnterPage(true);
  Host.Pages.ShowBack(ui::Bind(this, &TComponentsPage::ComponentsBackAdvanced));
  Host.Pages.ShowProceed(ui::Bind(this, &TComponentsPage::ComponentsProceed));
  Host.Pages.ShowAbort();
}

void TComponentsPage::EnterPage(bool advanced) {
  Host.Pages.HideMainPage();
  Tree.UpdateSizeLine(Texts.UIText(UITextSpaceLine.Index), Folders.System.ProgramFilesFolder);
  if (advanced)
    Host.Pages.EnterPage(TSetupPage::Components,
                         {&Controls.TreeComponents, &Controls.MemoComponent, &Controls.SizeLabel,
                          &Controls.CheckComponentsDetail},
                         &Controls.TreeComponents);
  else
    Host.Pages.EnterPage(TSetupPage::Components,
                         {&Controls.TreeComponents, &Controls.MemoComponent, &Controls.SizeLabel},
                         &Controls.TreeComponents);
  Tree.SaveSelection();
}

void TComponentsPage::ComponentsBack(ui::TObject&) {
  Tree.RestoreSelection();
  Host.Pages.ReturnToMainPage();
}

void TComponentsPage::ComponentsBackAdvanced(ui::TObject&) {
  Tree.RestoreSelection();
  Host.Pages.LeavePage();
  Host.Pages.HidePageButtons();
  Tree.BuildComponentTree(true);
  Controls.TreeComponents.SetShowRoot(false);
  if (PreviousPage)
    PreviousPage();
  else
    Host.Pages.ReturnToMainPage();
}

void TComponentsPage::ComponentsProceed(ui::TObject&) {
  // Without a licence the licence step goes straight on, as if it had been accepted.
  Host.Steps.EnterStep(TSetupStep::License);
}

void TComponentsPage::CheckComponentsDetailClick(ui::TObject&) {
  if (!Tree.DetailNodesBuilt) Tree.AddDetailNodes(ExtractedNames);
  Tree.ShowDetail(Controls.CheckComponentsDetail.Checked());
}

}  // namespace vantro
