#include "pages/win32/PageRows.h"

#include "model/win32/SupportDll.h"

namespace vantro {

namespace {

// What the identity buffers behind the rows hold, with their terminating zero.
constexpr int kMaxFieldLength = static_cast<int>(TIdentityBuffers::kFieldSize) - 1;
// One line of the window's font with the edit's border.
constexpr int kEditHeight = 21;

}  // namespace

TLabelledEdit AddLabelledEdit(ui::TForm& form, TPageCursor& cursor, const std::string& caption,
                              int editWidth) {
  TLabelledEdit row;
  row.Edit = std::make_unique<ui::TEdit>(form);
  row.Edit->SetBounds(cursor.PageLeft, cursor.PageTop, editWidth > 0 ? editWidth : cursor.PageWidth,
                      kEditHeight);
  row.Edit->SetMaxLength(kMaxFieldLength);
  if (!form.ActiveControl()) form.SetActiveControl(row.Edit.get());
  row.EditLabel = std::make_unique<ui::TLabel>(form);
  row.EditLabel->SetTransparent(true);
  row.EditLabel->SetCaption(caption);
  row.EditLabel->SetBounds(cursor.PageLeft - row.EditLabel->Width() - 7,
                           row.Edit->Bottom() - row.EditLabel->Height() - 2, 0, 0);
  row.EditLabel->SetFocusControl(row.Edit.get());
  cursor.PageTop = row.Edit->Bottom() + 7;
  return row;
}

}  // namespace vantro
