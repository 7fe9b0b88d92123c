#include "pages/win32/IdentityPage.h"

#include "package/PackageFormat.h"

namespace vantro {

namespace {

constexpr int kMaxFieldLength = static_cast<int>(TIdentityBuffers::kFieldSize) - 1;
// One line of the window's font with the edit's border.
constexpr int kEditHeight = 21;

struct TFieldTexts {
  TUITextLine<> Caption;
  TUITextLine<> Hint;
};
// Field n shows when bit value 1 << n of the flags is set.
constexpr std::array<TFieldTexts, TIdentityBuffers::kFieldCount> kFieldTexts = {{
    {UITextIdentityField1Caption, UITextIdentityField1Hint},
    {UITextIdentityField2Caption, UITextIdentityField2Hint},
    {UITextIdentityField3Caption, UITextIdentityField3Hint},
    {UITextIdentityField4Caption, UITextIdentityField4Hint},
}};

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

bool TIdentityPage::CanShow(uint8_t identityFlags, const TSupportDll* dll) {
  return identityFlags != 0 && dll && dll->Loaded() && dll->HasIdentityRoutines();
}

void TIdentityPage::Build(uint8_t identityFlags, const TUITexts& texts,
                          const TProductIdentity& identity, TSupportDll& dll, int hintBottom) {
  dll.InitIdentity(identity.PublisherName, identity.ProductName, identity.ProductVersion);
  LabelIdentity.SetCaption(texts.Text(UITextIdentityHeading));
  LabelIdentity.Show();
  Cursor.PageTop = LabelIdentity.Bottom() + 7;
  Cursor.PageLeft = Form.ClientWidth() / 3;
  Cursor.PageWidth = Form.ClientWidth() - Cursor.PageLeft - 7;
  DestroyRows();
  for (size_t field = 0; field < kFieldTexts.size(); ++field) {
    const bool wanted = (identityFlags >> field & 1) != 0;
    IdentityBuffers.Show(field, wanted);
    if (!wanted) continue;
    Rows[field] = AddLabelledEdit(Form, Cursor, texts.Text(kFieldTexts[field].Caption));
    Rows[field].Edit->SetHint(texts.Text(kFieldTexts[field].Hint));
  }
  dll.LoadIdentity(IdentityBuffers);
  ShowBuffers();
  LabelHint.SetBounds(LabelHint.Left(), Cursor.PageTop, LabelHint.Width(),
                      hintBottom - Cursor.PageTop - 7);
  LabelHint.Show();
}

void TIdentityPage::ShowBuffers() {
  for (size_t field = 0; field < Rows.size(); ++field)
    if (Rows[field].Edit) Rows[field].Edit->SetText(IdentityBuffers.Text(field));
}

bool TIdentityPage::Proceed(TSupportDll& dll) {
  for (size_t field = 0; field < Rows.size(); ++field)
    if (Rows[field].Edit) IdentityBuffers.SetText(field, Rows[field].Edit->Text());
  if (!dll.ValidIdentity(IdentityBuffers)) {
    // The routine may have corrected the texts; the focus stays where it is.
    ShowBuffers();
    return false;
  }
  dll.SaveIdentity(IdentityBuffers);
  return true;
}

void TIdentityPage::DestroyRows() {
  // Each label first: it refers to its edit.
  for (TLabelledEdit& row : Rows) {
    row.EditLabel.reset();
    row.Edit.reset();
  }
}

}  // namespace vantro
