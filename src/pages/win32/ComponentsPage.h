// The components page's steps: entering it from the main page (only the optional components) or
// at the end of the advanced pages (every component, and the detail view's box), and leaving it
// by Back, which discards its changes, or by Proceed, which goes on to the licence step. Its
// group is the tree, the description and the size line (ComponentTree.h), and in the advanced
// flow the detail box.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/Catalog.h"
#include "model/Folders.h"
#include "model/RunState.h"
#include "package/UITexts.h"
#include "pages/win32/ComponentTree.h"
#include "pages/win32/PageHost.h"

namespace vantro {

class TComponentsPage {
 public:
  // Everything must outlive the page.
  TComponentsPage(const TPageHost& host, TComponentsPageControls controls, TCatalog& catalog,
                  const TRunState& runState, const TUITexts& texts, const TInstallFolders& folders,
                  const std::vector<std::string>& extractedNames)
      : Tree(controls, catalog, runState),
        Host(host),
        Controls(controls),
        Texts(texts),
        Folders(folders),
        ExtractedNames(extractedNames) {}

  // Enters the page from the main page: the size line afresh, the selection kept for Back.
  void ShowComponentsPage();
  // Enters the page at the end of the advanced pages: the tree rebuilt with every component, the
  // detail box shown unticked. Back there runs previousPage (the page before; the main page when
  // none is given) once the tree holds the optional components again.
  void ShowAdvancedFlow(std::function<void()> previousPage);
  // BtnBack: the selection as it was on entering, and the main page.
  void ComponentsBack(ui::TObject& sender);
  // BtnBack in the advanced flow: the selection as it was on entering, the optional components
  // only, and the page before.
  void ComponentsBackAdvanced(ui::TObject& sender);
  // The detail box: the detail nodes, made on the first use, shown or hidden with the box.
  void CheckComponentsDetailClick(ui::TObject& sender);
  // BtnProceed: the selection as the user left it, and the licence step.
  void ComponentsProceed(ui::TObject& sender);

  TComponentTree Tree;

 private:
  void EnterPage(bool advanced);
  const TPageHost& Host;
  TComponentsPageControls Controls;
  const TUITexts& Texts;
  const TInstallFolders& Folders;
  const std::vector<std::string>& ExtractedNames;
  std::function<void()> PreviousPage;
};

}  // namespace vantro
