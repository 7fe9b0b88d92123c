#include "controls/win32/DirSel.h"

#include <windows.h>

#include "controls/DirTree.h"

namespace vantro {

TFormDirSel::TFormDirSel() : ui::TForm("TFormDirSel") {
  SetBorderStyle(ui::TBorderStyle::bsDialog);
  SetCaption("Select Folder");
  SetClientSize(378, 268);
  SetPosition(ui::TPosition::poScreenCenter);
  Font().SetName("MS Sans Serif");
  Font().SetHeight(-11);

  Edit.SetBounds(7, 7, 365, 21);
  Edit.OnChange = ui::Bind(this, &TFormDirSel::EditChange);

  DirTree.SetBounds(7, 35, 365, 197);
  DirTree.ReadOnStart = true;
  DirTree.SetDirTypes(dtArchive | dtNormal);
  DirTree.SetGoBelowRecycleBin(false);
  DirTree.FastLoad = false;
  DirTree.SetInitialDirectory("C:\\Program Files");
  DirTree.SetDriveTypes(drtFixed);
  DirTree.SetShowShareOverlay(false);
  DirTree.SetAcceptDropFiles(false);
  DirTree.SetReadOnly(true);
  DirTree.SetHideSelection(false);
  DirTree.OnChange = ui::Bind(this, &TFormDirSel::DirTreeChange);

  BtnOK.SetBounds(168, 238, 99, 25);
  BtnOK.SetCaption("OK");
  BtnOK.SetDefault(true);
  BtnOK.SetModalResult(ui::mrOk);
  BtnCancel.SetBounds(273, 238, 99, 25);
  BtnCancel.SetCaption("Cancel");
  BtnCancel.SetCancel(true);
  BtnCancel.SetModalResult(ui::mrCancel);
  SetTabOrder({&Edit, &DirTree, &BtnOK, &BtnCancel});
  SetActiveControl(&Edit);

  DirTree.Loaded();
}

void TFormDirSel::EditChange(ui::TObject&) {
  if (Updating) return;
  Updating = true;
  struct TDone {
    bool& Flag;
    ~TDone() { Flag = false; }
  } done{Updating};
  const std::string deepest = DeepestExisting(Edit.Text(), [](const std::string& path) {
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS);
    const bool exists = GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    SetErrorMode(previous);
    return exists;
  });
  DirTree.SelectPath(deepest);
}

void TFormDirSel::DirTreeChange(ui::TObject&, ui::TTreeNode* node) {
  // With nothing selected there is no folder to show: the edit keeps what it has, rather than
  // a "?" that OK would hand back as a folder.
  if (Updating || !node || !TDirTree::Entry(*node)) return;
  Updating = true;
  Edit.SetText(DirTree.SelectedPath());
  Updating = false;
}

std::optional<std::string> TFormDirSel::Execute(const std::string& caption,
                                                const std::string& folder) {
  SetCaption(caption);
  // The same text as last time changes nothing in the edit, but the tree may have moved since.
  if (Edit.Text() == folder)
    EditChange(Edit);
  else
    Edit.SetText(folder);
  SetActiveControl(&Edit);
  if (ShowModal() != ui::mrOk) return std::nullopt;
  return Edit.Text();
}

TFormDirSel& FormDirSel(const std::string& okCaption, const std::string& cancelCaption) {
  static TFormDirSel* dialog = nullptr;
  if (!dialog) {
    dialog = &ui::Application.CreateForm<TFormDirSel>();
    dialog->BtnOK.SetCaption(okCaption);
    dialog->BtnCancel.SetCaption(cancelCaption);
  }
  return *dialog;
}

}  // namespace vantro
