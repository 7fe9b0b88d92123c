#include "pages/win32/Background.h"

#include <windows.h>

#include "pages/Background.h"
#include "shared/Exceptions.h"

namespace vantro {

void ApplyFontDescription(const TFontDescription& description, ui::TFont& font) {
  const TCaptionFont caption = CaptionFont(description);
  font.SetName(caption.Name);
  // A value with the top bit set names a system colour, as every colour of the library does.
  font.SetColor(caption.Color);
  font.SetSize(caption.Points);
  ui::TFontStyles style = 0;
  if (caption.Bold) style |= ui::fsBold;
  if (caption.Italic) style |= ui::fsItalic;
  if (caption.Underline) style |= ui::fsUnderline;
  if (caption.StrikeOut) style |= ui::fsStrikeOut;
  font.SetStyle(style);
}

TFormBackground::TFormBackground() : ui::TForm("TFormBackground") {
  SetBorderStyle(ui::TBorderStyle::bsNone);
  SetNoActivate(true);
  Font().SetName(kBackgroundFontName);
  Font().SetHeight(-11);

  LabelBottomShadow.SetBounds(49, 56, 0, 0);
  LabelTopShadow.SetBounds(49, 28, 0, 0);
  Image.SetBounds(kBackgroundImageLeft, kBackgroundImageTop, kBackgroundImageDesignSize,
                  kBackgroundImageDesignSize);
  Image.SetAutoSize(true);
  Image.SetTransparent(true);
  LabelTop.SetBounds(42, kBackgroundCaptionTop, 0, 0);
  LabelBottom.SetBounds(42, 49, 0, 0);
  for (ui::TLabel* label : {&LabelBottomShadow, &LabelTopShadow, &LabelTop, &LabelBottom}) {
    // The captions are the package's texts as written: an "&" shows as itself.
    label->SetShowAccelChar(false);
    label->SetTransparent(true);
  }
  LabelBottomShadow.SetAlignment(ui::TAlignment::taCenter);
  LabelBottom.SetAlignment(ui::TAlignment::taCenter);

  OnCreate = ui::Bind(this, &TFormBackground::FormCreate);
  OnActivate = ui::Bind(this, &TFormBackground::FormActivate);
  OnPaint = ui::Bind(this, &TFormBackground::FormPaint);
  SetMessageHandler(WM_DISPLAYCHANGE, [this](WPARAM, LPARAM) { DisplayChanged(); });
}

void TFormBackground::FormCreate(ui::TObject&) {
  SetBounds(0, 0, ui::Screen.Width(), ui::Screen.Height());
}

void TFormBackground::FormActivate(ui::TObject&) {
  // The setup window comes back in front, with the focus where it was.
  if (ui::TForm* main = ui::Application.MainForm(); main && main != this && main->Visible())
    main->SetFocus();
}

void TFormBackground::FormPaint(ui::TObject&, ui::TCanvas& canvas) {
  const int width = ClientWidth();
  for (const TGradientBand& band : GradientBands(ColorTop, ColorBottom, ClientHeight())) {
    canvas.BrushColor = band.Color;
    canvas.FillRect(RECT{0, band.Top, width, band.Top + kGradientBandHeight});
  }
}

void TFormBackground::Fill(const TBackgroundRecord& record, const std::string* imagePath,
                           const std::string& topCaption, const std::string& bottomCaption) {
  ColorTop = record.BackColorTop;
  ColorBottom = record.BackColorBottom;
  // The rows under the last band, when the screen's height is no multiple of the bands', take
  // the colour the gradient ends in rather than the window's grey. Only its three colour bytes:
  // the gradient reads no more of it.
  SetColor(record.BackColorBottom & 0xFFFFFF);

  ApplyFontDescription(record.TopFont, LabelTop.Font());
  LabelTopShadow.SetVisible(record.TopShadow != 0);
  LabelTopShadow.Font() = LabelTop.Font();
  LabelTopShadow.Font().SetColor(record.TopShadowColor);

  ApplyFontDescription(record.BottomFont, LabelBottom.Font());
  LabelBottomShadow.SetVisible(record.BottomShadow != 0);
  LabelBottomShadow.Font() = LabelBottom.Font();
  LabelBottomShadow.Font().SetColor(record.BottomShadowColor);

  if (imagePath) {
    try {
      Image.LoadFromFile(*imagePath);
      Image.SetTransparent(record.ImageTransparent != 0);
    } catch (const Exception&) {
      // No picture, and the caption keeps its place beside the empty picture control.
    }
  }

  LabelTop.SetCaption(topCaption);
  LabelTopShadow.SetCaption(LabelTop.Caption());
  LabelBottom.SetCaption(bottomCaption);
  LabelBottomShadow.SetCaption(bottomCaption);
  LayoutBackground();
}

void TFormBackground::LayoutBackground() {
  TBackgroundMeasures measures;
  measures.ImageLeft = Image.Left();
  measures.ImageWidth = Image.Width();
  measures.TopCaptionTop = LabelTop.Top();
  measures.BottomCaptionWidth = LabelBottom.Width();
  measures.BottomCaptionHeight = LabelBottom.Height();
  measures.WindowWidth = ClientWidth();
  measures.WindowHeight = ClientHeight();
  const TBackgroundLayout layout = vantro::LayoutBackground(measures);
  auto place = [](ui::TLabel& label, TPlace at) {
    label.SetBounds(at.Left, at.Top, label.Width(), label.Height());
  };
  place(LabelTop, layout.TopCaption);
  place(LabelTopShadow, layout.TopShadow);
  place(LabelBottom, layout.BottomCaption);
  place(LabelBottomShadow, layout.BottomShadow);
}

void TFormBackground::DisplayChanged() {
  SetBounds(0, 0, ui::Screen.Width(), ui::Screen.Height());
  LayoutBackground();
  Invalidate();
}

}  // namespace vantro
