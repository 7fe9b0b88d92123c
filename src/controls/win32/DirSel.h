// The folder selection dialog: an edit line with a folder path over a tree of the fixed drives'
// folders, with OK and Cancel. Typing moves the tree's selection to the deepest folder that
// exists on the typed path, while the edit keeps what was typed (a folder still to be made, say);
// selecting a folder in the tree puts its path into the edit line.
#pragma once

#include <optional>
#include <string>

#include "controls/DirSelIds.h"
#include "controls/win32/DirTree.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

namespace vantro {

class TFormDirSel : public ui::TForm {
 public:
  TFormDirSel();

  ui::TEdit Edit{*this, ids::dirsel::Edit};
  TDirTree DirTree{*this, ids::dirsel::DirTree};
  ui::TButton BtnOK{*this, ids::dirsel::BtnOK};
  ui::TButton BtnCancel{*this, ids::dirsel::BtnCancel};

  // Set while one control is brought in line with the other, so that the change this makes is
  // not echoed back.
  bool Updating = false;

  void EditChange(ui::TObject& sender);
  void DirTreeChange(ui::TObject& sender, ui::TTreeNode* node);

  // One use: the caption, the folder to start from; shows the dialog modally and gives the edit
  // line's text on OK, nothing on Cancel.
  std::optional<std::string> Execute(const std::string& caption, const std::string& folder);
};

// The program's one folder dialog, made on first use (with these button captions) and kept until
// the program ends.
TFormDirSel& FormDirSel(const std::string& okCaption = "OK",
                        const std::string& cancelCaption = "Cancel");

}  // namespace vantro
