// The rows of controls that pages build at run time below their heading, and the layout cursor
// they share: where the next row goes.
#pragma once

#include <memory>
#include <string>

#include "ui/Forms.h"
#include "ui/StdCtrls.h"

namespace vantro {

// Where the next row of a page goes: the left edge and width of its input column and the top
// of the next row.
struct TPageCursor {
  int PageLeft = 0;
  int PageTop = 0;
  int PageWidth = 0;
};

// A caption label right-aligned 7 pixels before an edit.
struct TLabelledEdit {
  std::unique_ptr<ui::TEdit> Edit;
  std::unique_ptr<ui::TLabel> EditLabel;
};

// Builds one row at the cursor: an edit of the given width (the cursor's when 0) taking at most
// 127 characters, the form's active control when it has none, and its label, whose access key
// focuses the edit; the cursor moves below the row.
TLabelledEdit AddLabelledEdit(ui::TForm& form, TPageCursor& cursor, const std::string& caption,
                              int editWidth = 0);

}  // namespace vantro
