// The picture control and the gauge.
#pragma once

#include <string>

#include "ui/Controls.h"

namespace vantro::ui {

// Shows an icon or a bitmap at its top-left corner, drawn by the library over what lies under
// it (its window is an empty "Static"). With AutoSize it takes the picture's size. A
// transparent bitmap leaves out the colour of its lower-left pixel; icons always show through
// their mask.
class TImage : public TControl {
 public:
  explicit TImage(TForm& form, int id = 0);

  const TPicture& Picture() const { return FPicture; }
  // Raises vantro::Exception when the file is no picture; the old picture stays then. An icon
  // is taken at the form's DPI, and taken again from the file when the DPI changes.
  void LoadFromFile(const std::string& path);
  void SetPicture(const TPicture& picture);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool transparent);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool autoSize);

 protected:
  bool IsGraphic() const override { return true; }
  void PaintContent(HDC dc) override;
  UINT DialogCode(UINT, const MSG*) override { return 0; }
  void DpiChanged() override;

 private:
  void PictureChanged();
  TPicture FPicture;
  std::string FPath;  // the file the picture came from, if it did
  bool FTransparent = false;
  bool FAutoSize = false;
};

// A progress bar ("msctls_progress32") from MinValue to MaxValue with a smooth bar in
// ForeColor over BackColor. Progress stays within MinValue and MaxValue.
class TGauge : public TControl {
 public:
  explicit TGauge(TForm& form, int id = 0);

  int MinValue() const { return FMin; }
  int MaxValue() const { return FMax; }
  int Progress() const { return FProgress; }
  void SetMinValue(int value);
  void SetMaxValue(int value);
  void SetProgress(int value);
  void AddProgress(int delta) { SetProgress(FProgress + delta); }
  TColor ForeColor() const { return FForeColor; }
  TColor BackColor() const { return FBackColor; }
  void SetForeColor(TColor color);
  void SetBackColor(TColor color);

 private:
  void ApplyRange();
  int FMin = 0;
  int FMax = 100;
  int FProgress = 0;
  TColor FForeColor = clHighlight;
  TColor FBackColor = clBtnFace;
};

}  // namespace vantro::ui
