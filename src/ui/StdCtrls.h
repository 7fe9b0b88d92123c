// The standard controls: label, button, bitmap button, edit, memo and check box. Each is a real
// child window of its form ("Static", "Button", "Edit"), created visible at (0, 0) with no size:
// place it with SetBounds (a label sizes itself while AutoSize is set).
#pragma once

#include <string>
#include <vector>

#include "ui/Controls.h"

namespace vantro::ui {

enum class TAlignment { taLeftJustify, taCenter, taRightJustify };

// A text label drawn by the library (its window is a "Static" holding the caption). While
// AutoSize is set (the default) it takes the size of its text: one line, or with WordWrap the
// lines its width gives. A transparent label shows what lies under it (the form's paint and
// the graphic controls made before it); an opaque one fills with the form's colour. With
// ShowAccelChar (the default) "&x" draws x underlined and makes Alt+x focus FocusControl;
// "&&" is one "&". The label's click fires when a left button press and release fall on it.
class TLabel : public TControl {
 public:
  explicit TLabel(TForm& form, int id = 0);

  void SetCaption(const std::string& caption) override;
  // While AutoSize is set the size given is replaced by the text's (the width is kept when
  // WordWrap is set too).
  void SetBounds(int left, int top, int width, int height) override;
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool autoSize);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool wordWrap);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment alignment);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool transparent);
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool show);
  TControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TControl* control) { FFocusControl = control; }

 protected:
  bool IsGraphic() const override { return true; }
  void PaintContent(HDC dc) override;
  UINT DialogCode(UINT, const MSG*) override { return 0; }
  void FontChanged() override;
  void TextChanged() override;
  void DpiChanged() override;

 private:
  UINT DrawFlags() const;
  void DrawLine(HDC dc, const std::string& caption) const;
  void AdjustSize();
  bool FAutoSize = true;
  bool FAdjusting = false;
  bool FWordWrap = false;
  TAlignment FAlignment = TAlignment::taLeftJustify;
  bool FTransparent = false;
  bool FShowAccelChar = true;
  TControl* FFocusControl = nullptr;
};

// A push button. Default: Enter clicks it (when no other button has the focus); Cancel: Escape
// clicks it. A click with a ModalResult set gives the form that result (ending ShowModal).
class TButton : public TControl {
 public:
  explicit TButton(TForm& form, int id = 0);

  bool Default() const { return FDefault; }
  void SetDefault(bool isDefault);
  bool Cancel() const { return FCancel; }
  void SetCancel(bool cancel) { FCancel = cancel; }
  int ModalResult() const { return FModalResult; }
  void SetModalResult(int result) { FModalResult = result; }
  void Click() override;

 protected:
  void Command(WORD code) override;

 private:
  bool FDefault = false;
  bool FCancel = false;
  int FModalResult = 0;
};

// A button showing a 16 x 16 picture instead of a caption. The glyph is a bitmap whose
// lower-left pixel's colour is transparent.
class TBitBtn : public TButton {
 public:
  explicit TBitBtn(TForm& form, int id = 0);
  // From a bitmap resource of the program, the one made for the form's DPI
  // (LoadResourceBitmapForDpi), taken again when the DPI changes; raises vantro::Exception
  // when there is none.
  void LoadGlyphFromResource(const std::string& name);
  void SetGlyph(HBITMAP bitmap);

 protected:
  void DpiChanged() override;

 private:
  TIconHandle FGlyph;
  std::string FGlyphResource;
};

// A one-line edit. OnChange fires whenever the text changes, by typing or by code.
class TEdit : public TControl {
 public:
  explicit TEdit(TForm& form, int id = 0);
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int length);  // 0: no limit beyond the system's
  void SelectAll();
  TNotifyEvent OnChange;

 protected:
  void Command(WORD code) override;

 private:
  int FMaxLength = 0;
  std::string FLastText;  // the system tells of changes also when a typed key was refused
};

enum class TScrollStyle { ssNone, ssVertical };

// A multi-line edit with word wrap, and a vertical scroll bar when made with ssVertical (the
// edit cannot take one later). Enter does not break the line (it reaches the default button)
// and Tab moves on. Lines are separated by "\r\n".
class TMemo : public TControl {
 public:
  explicit TMemo(TForm& form, int id = 0, TScrollStyle scrollBars = TScrollStyle::ssNone);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool readOnly);
  std::vector<std::string> Lines() const;
  TNotifyEvent OnChange;

 protected:
  void Command(WORD code) override;
  HBRUSH ControlColor(HDC dc) override;
  UINT DialogCode(UINT code, const MSG* message) override;

 private:
  TScrollStyle FScrollBars;
  bool FReadOnly = false;
  std::string FLastText;
};

// A check box; the user's click (or Space) toggles it and fires OnClick. Setting Checked from
// code fires OnClick too when the state changes. Its background shows the form's paint.
class TCheckBox : public TControl {
 public:
  explicit TCheckBox(TForm& form, int id = 0);
  bool Checked() const;
  void SetChecked(bool checked);

 protected:
  void Command(WORD code) override;
  HBRUSH ControlColor(HDC dc) override;

 private:
  TBrushHandle FBackground;
};

}  // namespace vantro::ui
