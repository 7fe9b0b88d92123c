// The full-screen background window: a vertical gradient over the whole screen, a picture in the
// top-left corner, a caption beside it and one centred at the bottom, each caption with an
// optional drop shadow. The program makes it at start-up for every package, hidden; a package
// that uses the background fills it and the preparation shows it behind the setup window; every
// way out of the setup closes it.
//
// It never takes the activation from the setup window: a click on it does not activate it, and
// should it become active all the same it hands the focus to the application's main window. It
// is a tool window, so it is not a second program on the taskbar. It is owned by no window: a
// window stays above the one that owns it, so owned by the setup window it would cover it, and
// owning the setup window it would take it along when it closes.
#pragma once

#include <cstdint>
#include <string>

#include "package/HeaderBlocks.h"
#include "pages/ControlIds.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

namespace vantro {

// Sets a font's name, colour, size (points) and style from a font description; a description
// with no usable name or size keeps the background window's own (pages/Background.h).
void ApplyFontDescription(const TFontDescription& description, ui::TFont& font);

class TFormBackground : public ui::TForm {
 public:
  TFormBackground();

  // In painting order: each later one is drawn over the earlier ones.
  ui::TLabel LabelBottomShadow{*this, ids::background::LabelBottomShadow};
  ui::TLabel LabelTopShadow{*this, ids::background::LabelTopShadow};
  ui::TImage Image{*this, ids::background::Image};
  ui::TLabel LabelTop{*this, ids::background::LabelTop};
  ui::TLabel LabelBottom{*this, ids::background::LabelBottom};

  // Fills the window from the background record, the picture (nullptr: none) and the two
  // captions, then lays it out. A picture that does not load leaves the window without one:
  // the background is drawn with what it has, never an error.
  void Fill(const TBackgroundRecord& record, const std::string* imagePath,
            const std::string& topCaption, const std::string& bottomCaption);
  // Places the captions and their shadows for the picture, their texts and the window's size.
  void LayoutBackground();

  void FormCreate(ui::TObject& sender);
  void FormActivate(ui::TObject& sender);
  void FormPaint(ui::TObject& sender, ui::TCanvas& canvas);

 private:
  // The screen's size changed: the window covers the new screen and lays itself out again.
  void DisplayChanged();

  uint32_t ColorTop = 0;
  uint32_t ColorBottom = 0;
};

}  // namespace vantro
