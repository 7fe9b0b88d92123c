// The identity page's content: up to four labelled edits built at run time, whose texts the
// support DLL fills, checks and keeps through four 128-byte buffers that live as long as the
// window. The rows are built on every entry and destroyed on leaving; the buffers keep their texts
// between visits. The page's steps (IdentityPage.h) enter, leave and proceed; this object builds
// and reads the rows.
#pragma once

#include <array>
#include <cstdint>

#include "model/ProductIdentity.h"
#include "model/win32/SupportDll.h"
#include "package/UITexts.h"
#include "pages/win32/PageRows.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

namespace vantro {

class TIdentityFields {
 public:
  // heading: LabelIdentity; hint: LabelHint; cursor: the window's layout cursor.
  TIdentityFields(ui::TForm& form, ui::TLabel& heading, ui::TLabel& hint, TPageCursor& cursor)
      : Form(form), LabelIdentity(heading), LabelHint(hint), Cursor(cursor) {}

  // The page can be shown: fields are wanted and the DLL has all four identity routines.
  static bool CanShow(uint8_t identityFlags, const TSupportDll* dll);
  // Builds the page: InitIdentity, the heading, a row per wanted field, LoadIdentity and the
  // edits' texts from the buffers, the hint label below the rows down to hintBottom - 7.
  void Build(uint8_t identityFlags, const TUITexts& texts, const TProductIdentity& identity,
             TSupportDll& dll, int hintBottom);
  // Copies the edits into the buffers and asks ValidIdentity. Accepted: SaveIdentity, and true.
  // Rejected (also when the routine failed): the edits show the buffers again, and false.
  bool Proceed(TSupportDll& dll);
  // Destroys the rows; the buffers keep their texts.
  void DestroyRows();

  TIdentityBuffers IdentityBuffers;
  // The rows of the fields shown, by field; empty for the others.
  std::array<TLabelledEdit, TIdentityBuffers::kFieldCount> Rows;

 private:
  void ShowBuffers();

  ui::TForm& Form;
  ui::TLabel& LabelIdentity;
  ui::TLabel& LabelHint;
  TPageCursor& Cursor;
};

}  // namespace vantro
