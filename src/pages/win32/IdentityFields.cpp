#include "pages/win32/IdentityFields.h"

#include "package/PackageFormat.h"

namespace vantro {

namespace {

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

bool TIdentityFields::CanShow(uint8_t identityFlags, const TSupportDll* dll) {
  return identityFlags != 0 && dll && dll->Loaded() && dll->HasIdentityRoutines();
}

void TIdentityFields::Build(uint8_t identityFlags, const TUITexts& texts,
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

void TIdentityFields::ShowBuffers() {
  for (size_t field = 0; field < Rows.size(); ++field)
    if (Rows[field].Edit) Rows[field].Edit->SetText(IdentityBuffers.Text(field));
}

bool TIdentityFields::Proceed(TSupportDll& dll) {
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

void TIdentityFields::DestroyRows() {
  // Each label first: it refers to its edit.
  for (TLabelledEdit& row : Rows) {
    row.EditLabel.reset();
    row.Edit.reset();
  }
}

}  // namespace vantro
