#include "pages/win32/AdvancedPage.h"

#include <windows.h>

#include "controls/win32/DirSel.h"
#include "model/FolderChoice.h"
#include "package/PackageFormat.h"
#include "package/SettingsScript.h"
#include "pages/win32/PageRows.h"

namespace vantro {

namespace {

constexpr int kBrowseWidth = 35;
constexpr int kFileTypeLeft = 28;
constexpr int kCheckHeight = 17;

}  // namespace

void TAdvancedPage::BtnAdvancedClick() {
  Host.Pages.HideMainPage();
  Host.Pages.LeavePage();
  TPageCursor& cursor = Host.Cursor;
  // The heading stays hidden: the rows begin where it would be.
  cursor.PageTop = Host.LabelIdentity.Top();
  cursor.PageLeft = Host.Form.ClientWidth() / 3;
  cursor.PageWidth = Host.Form.ClientWidth() - cursor.PageLeft - 7;
  DestroyFolderRows();
  if (!HasFolderPage()) {
    // Nothing to show: on as the page's Proceed would go.
    FolderPageProceed(Host.Form);
    return;
  }
  TSpecialFolderList& list = Folders.SpecialFolders;
  for (size_t i = 0; i < list.Count(); ++i) {
    const TSpecialFolder& folder = list.Folder(i);
    TLabelledEdit edit =
        AddLabelledEdit(Host.Form, Host.Cursor, folder.Caption, cursor.PageWidth - kBrowseWidth);
    TFolderRow row;
    row.EditLabel = std::move(edit.EditLabel);
    row.Edit = std::move(edit.Edit);
    row.Edit->SetText(folder.Path);
    row.BrowseButton = std::make_unique<ui::TButton>(Host.Form);
    row.BrowseButton->SetCaption("...");
    row.BrowseButton->SetBounds(row.Edit->Right() + 1, row.Edit->Top(), kBrowseWidth,
                                row.Edit->Height());
    row.BrowseButton->OnClick = ui::Bind(this, &TAdvancedPage::BrowseFolder);
    FolderRows.Add(folder, std::move(row));
  }
  // Announced once its rows are there.
  Host.Pages.EnterPage(TSetupPage::Advanced, {});
  Host.Pages.ShowBack(ui::Bind(this, &TAdvancedPage::FolderPageBack));
  Host.Pages.ShowProceed(ui::Bind(this, &TAdvancedPage::FolderPageProceed));
  Host.Pages.ShowAbort();
}

void TAdvancedPage::DestroyFolderRows() {
  // The window's focus must not stay on a control that goes.
  for (size_t i = 0; i < FolderRows.Count(); ++i) {
    TFolderRow& row = FolderRows.Row(i);
    if (Host.Form.ActiveControl() == row.Edit.get() ||
        Host.Form.ActiveControl() == row.BrowseButton.get())
      Host.Form.SetActiveControl(nullptr);
  }
  FolderRows.Clear();
}

void TAdvancedPage::DestroyFileTypeBoxes() {
  for (size_t i = 0; i < FileTypeBoxes.Count(); ++i)
    if (Host.Form.ActiveControl() == FileTypeBoxes.Row(i).get())
      Host.Form.SetActiveControl(nullptr);
  FileTypeBoxes.Clear();
}

void TAdvancedPage::FolderPageBack(ui::TObject&) {
  Host.Pages.ReturnToMainPage();
  DestroyFolderRows();
}

void TAdvancedPage::FolderPageProceed(ui::TObject&) {
  TSpecialFolderList& list = Folders.SpecialFolders;
  std::vector<std::string> texts;
  for (size_t i = 0; i < list.Count(); ++i) {
    const TFolderRow* row = FolderRows.Find(list.Folder(i));
    texts.push_back(row ? row->Edit->Text() : list.Folder(i).Path);
  }
  if (const std::optional<size_t> refused = StoreFolderPaths(Folders, Catalog, texts)) {
    TSpecialFolder& folder = list.Folder(*refused);
    ui::Application.MessageBox(FolderRefusalText(folder.Caption), Host.Form.Caption(),
                               MB_OK | MB_ICONWARNING);
    if (TFolderRow* row = FolderRows.Find(folder)) {
      Host.Form.SetActiveControl(row->Edit.get());
      row->Edit->SelectAll();
    }
    return;
  }
  if (HasFileTypesPage()) {
    ShowFileTypesPage();
    return;
  }
  Host.Pages.LeavePage();
  Host.Pages.HidePageButtons();
  DestroyFolderRows();
  EnterComponentsPage();
}

void TAdvancedPage::BrowseFolder(ui::TObject& sender) {
  TFolderRow* row = nullptr;
  const TSpecialFolder* folder = nullptr;
  for (size_t i = FolderRows.Count(); i-- > 0;) {
    if (FolderRows.Row(i).BrowseButton.get() == &sender || i == 0) {
      row = &FolderRows.Row(i);
      folder = &FolderRows.Record(i);
      break;
    }
  }
  if (!row) return;
  TFormDirSel& dialog =
      FormDirSel(Texts.Text(UITextFolderDialogOk), Texts.Text(UITextFolderDialogCancel));
  // The row's text as it stands, stored or not; Path changes only on Proceed.
  if (const std::optional<std::string> chosen =
          dialog.Execute(StripAccelerators(folder->Caption), row->Edit->Text()))
    row->Edit->SetText(*chosen);
}

void TAdvancedPage::ShowFileTypesPage() {
  Host.Pages.HideMainPage();
  Host.Pages.LeavePage();
  DestroyFolderRows();
  DestroyFileTypeBoxes();
  Host.LabelIdentity.SetCaption(Texts.Text(UITextFileTypesHeading));
  TPageCursor& cursor = Host.Cursor;
  cursor.PageLeft = kFileTypeLeft;
  cursor.PageTop = Host.LabelIdentity.Bottom() + 7;
  cursor.PageWidth = Host.Form.ClientWidth() - Host.Form.ClientWidth() / 3 - 7;
  // The types only an earlier installation knows are the run's state, never listed here.
  for (const TCatalog::TFileTypeLine& line : Catalog.FileTypes) {
    auto box = std::make_unique<ui::TCheckBox>(Host.Form);
    box->SetCaption(line.Text);
    box->SetBounds(cursor.PageLeft, cursor.PageTop, cursor.PageWidth, kCheckHeight);
    box->SetChecked(line.Type->Register);
    if (!Host.Form.ActiveControl()) Host.Form.SetActiveControl(box.get());
    cursor.PageTop = box->Bottom() + 7;
    FileTypeBoxes.Add(*line.Type, std::move(box));
  }
  Host.Pages.EnterPage(TSetupPage::Advanced, {&Host.LabelIdentity});
  Host.Pages.ShowBack(ui::Bind(this, &TAdvancedPage::FileTypesPageBack));
  Host.Pages.ShowProceed(ui::Bind(this, &TAdvancedPage::FileTypesPageProceed));
  Host.Pages.ShowAbort();
}

void TAdvancedPage::FileTypesPageBack(ui::TObject&) {
  Host.Pages.LeavePage();
  DestroyFileTypeBoxes();
  // Without folder rows the folder page would pass straight on to this page again.
  if (HasFolderPage())
    BtnAdvancedClick();
  else
    Host.Pages.ReturnToMainPage();
}

void TAdvancedPage::FileTypesPageProceed(ui::TObject&) {
  for (size_t i = 0; i < FileTypeBoxes.Count(); ++i)
    const_cast<TFileType&>(FileTypeBoxes.Record(i)).Register = FileTypeBoxes.Row(i)->Checked();
  Host.Pages.LeavePage();
  Host.Pages.HidePageButtons();
  DestroyFileTypeBoxes();
  EnterComponentsPage();
}

void TAdvancedPage::EnterComponentsPage() {
  ComponentsPage.ShowAdvancedFlow([this] {
    if (HasFileTypesPage())
      ShowFileTypesPage();
    else if (HasFolderPage())
      BtnAdvancedClick();
    else
      Host.Pages.ReturnToMainPage();
  });
}

}  // namespace vantro
