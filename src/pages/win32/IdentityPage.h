// The identity page: up to four labelled edits built at run time, whose texts the support DLL
// fills, checks and keeps through four 128-byte buffers that live as long as the window. The
// rows are built on every entry and destroyed on leaving; the buffers keep their texts between
// visits. The page's moves (Back, Proceed, the installation run after it) belong to the setup
// window; this object builds and reads the rows.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "model/ProductIdentity.h"
#include "model/win32/SupportDll.h"
#include "package/UITexts.h"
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

class TIdentityPage {
 public:
  TIdentityPage(ui::TForm& form, ui::TLabel& heading, ui::TLabel& hint)
      : Form(form), LabelIdentity(heading), LabelHint(hint) {}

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
  TPageCursor Cursor;
  // The rows of the fields shown, by field; empty for the others.
  std::array<TLabelledEdit, TIdentityBuffers::kFieldCount> Rows;

 private:
  void ShowBuffers();

  ui::TForm& Form;
  ui::TLabel& LabelIdentity;
  ui::TLabel& LabelHint;
};

}  // namespace vantro
