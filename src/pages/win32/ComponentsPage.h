// The components page's steps: entering it from the main page, and leaving it by Back, which
// discards its changes, or by Proceed, which goes on to the licence step. Its group is the tree,
// the description and the size line (ComponentTree.h).
#pragma once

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
                  const TRunState& runState, const TUITexts& texts, const TInstallFolders& folders)
      : Tree(controls, catalog, runState),
        Host(host),
        Controls(controls),
        Texts(texts),
        Folders(folders) {}

  // Enters the page from the main page: the size line afresh, the selection kept for Back.
  void ShowComponentsPage();
  // BtnBack: the selection as it was on entering, and the main page.
  void ComponentsBack(ui::TObject& sender);
  // BtnProceed: the selection as the user left it, and the licence step.
  void ComponentsProceed(ui::TObject& sender);

  TComponentTree Tree;

 private:
  const TPageHost& Host;
  TComponentsPageControls Controls;
  const TUITexts& Texts;
  const TInstallFolders& Folders;
};

}  // namespace vantro
