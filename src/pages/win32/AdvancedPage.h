// The advanced pages behind the main page's Advanced button: the folder page, a row per special
// folder (caption, edit with its path, "..." opening the folder dialog), and the file types
// page, a check box per file type of the package, both ending in the components page's advanced
// flow. Their rows are built on entering and destroyed on leaving; what they show comes from the
// model every time (RecordControls.h keeps which row shows which record). A folder the run puts
// something into must be given as a full path: Proceed refuses anything else, naming the row.
#pragma once

#include "model/Catalog.h"
#include "model/Folders.h"
#include "package/UITexts.h"
#include "pages/win32/ComponentsPage.h"
#include "pages/win32/PageHost.h"
#include "pages/win32/RecordControls.h"

namespace vantro {

class TAdvancedPage {
 public:
  // Everything must outlive the page.
  TAdvancedPage(const TPageHost& host, TComponentsPage& componentsPage, TCatalog& catalog,
                TInstallFolders& folders, const TUITexts& texts)
      : Host(host),
        ComponentsPage(componentsPage),
        Catalog(catalog),
        Folders(folders),
        Texts(texts) {}

  // BtnAdvanced: the folder page with every folder's stored path. Without special folders it
  // passes straight on as its Proceed would.
  void BtnAdvancedClick();
  // The file types page, each box ticked from Register.
  void ShowFileTypesPage();

  // BtnBack on the folder page: the rows go, typed texts with them; the main page.
  void FolderPageBack(ui::TObject& sender);
  // BtnProceed on the folder page: every edit's text stored as its folder's path, unless a
  // folder the run uses would not be a full path (then a box names it and the page stays).
  void FolderPageProceed(ui::TObject& sender);
  // A row's "...": the folder dialog, starting from the row's text, and its choice in the row.
  void BrowseFolder(ui::TObject& sender);
  // BtnBack on the file types page: the ticks go; the folder page, or the main page when that
  // page has no rows.
  void FileTypesPageBack(ui::TObject& sender);
  // BtnProceed on the file types page: Register from the ticks; the components page.
  void FileTypesPageProceed(ui::TObject& sender);

  TFolderRows FolderRows;
  TFileTypeBoxes FileTypeBoxes;

 private:
  void DestroyFolderRows();
  void DestroyFileTypeBoxes();
  // The components page's advanced flow, whose Back returns to the page shown before it.
  void EnterComponentsPage();
  // The page before the components page, or before the file types page: none (the main page)
  // when the package gives nothing to show there.
  bool HasFolderPage() const { return Folders.SpecialFolders.Count() != 0; }
  bool HasFileTypesPage() const { return !Catalog.FileTypes.empty(); }

  const TPageHost& Host;
  TComponentsPage& ComponentsPage;
  TCatalog& Catalog;
  TInstallFolders& Folders;
  const TUITexts& Texts;
};

}  // namespace vantro
