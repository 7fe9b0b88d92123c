#include "ui/StdCtrls.h"

#include "shared/DpiScale.h"
#include "shared/Exceptions.h"
#include "ui/Forms.h"

namespace vantro::ui {

// ---- TLabel

TLabel::TLabel(TForm& form, int id) : TControl(form, id) {
  CreateHandle("Static", WS_VISIBLE | SS_NOTIFY | SS_NOPREFIX | SS_LEFT);
  AdjustSize();
}

// Shared by measuring and by wrapped painting: both must break lines and treat "&" alike, or the
// text would not fit the measured box.
UINT TLabel::DrawFlags() const {
  UINT flags = DT_EXPANDTABS;
  if (FWordWrap) flags |= DT_WORDBREAK;
  if (!FShowAccelChar) flags |= DT_NOPREFIX;
  if (FAlignment == TAlignment::taCenter) flags |= DT_CENTER;
  if (FAlignment == TAlignment::taRightJustify) flags |= DT_RIGHT;
  return flags;
}

// With auto-sizing on, the given height gives way to the measured one, and so does the width
// unless the text wraps.
void TLabel::SetBounds(int left, int top, int width, int height) {
  TControl::SetBounds(left, top, width, height);
  AdjustSize();
}

void TLabel::AdjustSize() {
  if (!FAutoSize || !Handle() || FAdjusting) return;
  FAdjusting = true;
  std::string text = Caption();
  // An empty label keeps the height of one line.
  if (text.empty() || (FShowAccelChar && text == "&")) text += ' ';
  TWindowDc screen(nullptr);
  TSelection font(screen.Get(), Font().Handle());
  RECT bounds{0, 0, FWordWrap ? PixelWidth() : 0, 0};
  DrawTextA(screen.Get(), text.c_str(), static_cast<int>(text.size()), &bounds,
            DrawFlags() | DT_CALCRECT);
  // Glyphs that reach past their advance (an "o" at the end, at small sizes) would be cut off.
  ABC last{};
  if (!FWordWrap &&
      GetCharABCWidthsA(screen.Get(), static_cast<unsigned char>(text.back()),
                        static_cast<unsigned char>(text.back()), &last) &&
      last.abcC < 0)
    bounds.right -= last.abcC;
  // Measured at the form's DPI; the width of a wrapping label stays as given.
  if (FWordWrap)
    TControl::SetBounds(Left(), Top(), Width(),
                        ScaleSpanFromDpiUp(Top(), bounds.bottom, PixelsPerInch()));
  else
    SetMeasuredSize(bounds.right, bounds.bottom);
  FAdjusting = false;
}

void TLabel::PaintContent(HDC dc) {
  const RECT bounds{0, 0, PixelWidth(), PixelHeight()};
  if (!FTransparent) {
    TCanvas canvas(dc, PixelsPerInch());
    canvas.BrushColor = Form().Color();
    canvas.FillRect(bounds);
  }
  const std::string text = Caption();
  TSelection font(dc, Font().Handle());
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColor = SetTextColor(dc, ColorToRGB(Enabled() ? Font().Color() : clGrayText));
  if (FWordWrap) {
    RECT area = bounds;
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &area, DrawFlags());
  } else {
    DrawLine(dc, text);
  }
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
}

void TLabel::DrawLine(HDC dc, const std::string& caption) const {
  // One line glyph by glyph at the advances that sized the label: left to itself, the system
  // may place glyphs at fractional positions and run past the measured width.
  std::string text;
  int accelerator = -1;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (FShowAccelChar && caption[i] == '&' && i + 1 < caption.size()) {
      ++i;
      if (caption[i] != '&' && accelerator < 0) accelerator = static_cast<int>(text.size());
    }
    text += caption[i];
  }
  if (text.empty()) return;
  std::vector<int> ends(text.size()), advances(text.size());
  SIZE size{};
  GetTextExtentExPointA(dc, text.data(), static_cast<int>(text.size()), 0, nullptr, ends.data(),
                        &size);
  for (size_t i = 0; i < text.size(); ++i) advances[i] = ends[i] - (i ? ends[i - 1] : 0);
  int x = 0;
  if (FAlignment == TAlignment::taCenter) x = (PixelWidth() - size.cx) / 2;
  if (FAlignment == TAlignment::taRightJustify) x = PixelWidth() - size.cx;
  const RECT clip{0, 0, PixelWidth(), PixelHeight()};
  ExtTextOutA(dc, x, 0, ETO_CLIPPED, &clip, text.data(), static_cast<UINT>(text.size()),
              advances.data());
  if (accelerator >= 0) {
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    const int left = x + (accelerator ? ends[static_cast<size_t>(accelerator) - 1] : 0);
    const RECT line{left, metrics.tmAscent + 1, x + ends[static_cast<size_t>(accelerator)],
                    metrics.tmAscent + 2};
    TBrushHandle brush(CreateSolidBrush(GetTextColor(dc)));
    FillRect(dc, &line, brush.Get());
  }
}

void TLabel::SetCaption(const std::string& caption) { TControl::SetCaption(caption); }

void TLabel::TextChanged() {
  AdjustSize();
  Invalidate();
}

void TLabel::DpiChanged() {
  TControl::DpiChanged();
  AdjustSize();
}

void TLabel::FontChanged() {
  AdjustSize();
  Invalidate();
}

void TLabel::SetAutoSize(bool autoSize) {
  FAutoSize = autoSize;
  AdjustSize();
}

void TLabel::SetWordWrap(bool wordWrap) {
  FWordWrap = wordWrap;
  AdjustSize();
  Invalidate();
}

void TLabel::SetAlignment(TAlignment alignment) {
  FAlignment = alignment;
  // Alignment only shifts text inside the bounds, so a repaint is enough.
  Invalidate();
}

void TLabel::SetTransparent(bool transparent) {
  FTransparent = transparent;
  Invalidate();
}

void TLabel::SetShowAccelChar(bool show) {
  FShowAccelChar = show;
  // Showing or hiding the "&" marks changes the text's width, hence the new measurement.
  AdjustSize();
  Invalidate();
}

// ---- TButton

TButton::TButton(TForm& form, int id) : TControl(form, id) {
  CreateHandle("Button", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON);
}

void TButton::SetDefault(bool isDefault) {
  FDefault = isDefault;
  // Worked out for the whole form, as this change can move the thick frame from one button to
  // another.
  Form().Focus().UpdateDefaultFrame();
}

void TButton::Command(WORD code) {
  if (code == BN_CLICKED) Click();
}

void TButton::Click() {
  // Set before the base Click, so that code run from there can still replace or clear the result.
  // On a modal form, a result other than mrNone ends the ShowModal loop.
  if (FModalResult != 0) Form().SetModalResult(FModalResult);
  TControl::Click();
}

// ---- TBitBtn

TBitBtn::TBitBtn(TForm& form, int id) : TButton(form, id) { AddStyle(BS_ICON, true); }

void TBitBtn::LoadGlyphFromResource(const std::string& name) {
  TBitmapHandle bitmap(LoadResourceBitmapForDpi(name, PixelsPerInch()));
  if (!bitmap) throw Exception("Missing bitmap resource " + name);
  SetGlyph(bitmap.Get());
  FGlyphResource = name;
}

void TBitBtn::DpiChanged() {
  TButton::DpiChanged();
  if (!FGlyphResource.empty()) LoadGlyphFromResource(FGlyphResource);
}

void TBitBtn::SetGlyph(HBITMAP bitmap) {
  FGlyphResource.clear();
  BITMAP bits{};
  GetObjectA(bitmap, sizeof bits, &bits);
  TImageListHandle list(
      ImageList_Create(bits.bmWidth, bits.bmHeight, ILC_COLOR24 | ILC_MASK, 1, 0));
  COLORREF key = 0;
  {
    TMemoryDcHandle memory(CreateCompatibleDC(nullptr));
    TSelection selected(memory.Get(), bitmap);
    key = GetPixel(memory.Get(), 0, bits.bmHeight - 1);
  }
  ImageList_AddMasked(list.Get(), bitmap, key);
  FGlyph.Reset(ImageList_GetIcon(list.Get(), 0, ILD_TRANSPARENT));
  SendMessageA(Handle(), BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(FGlyph.Get()));
}

// ---- TEdit

TEdit::TEdit(TForm& form, int id) : TControl(form, id) {
  CreateHandle("Edit", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
}

void TEdit::SetMaxLength(int length) {
  FMaxLength = length;
  SendMessageA(Handle(), EM_SETLIMITTEXT, static_cast<WPARAM>(length), 0);
}

void TEdit::SelectAll() { SendMessageA(Handle(), EM_SETSEL, 0, -1); }

void TEdit::Command(WORD code) {
  if (code != EN_CHANGE || Text() == FLastText) return;
  // Stored before OnChange runs, so a handler that sets the same text again does not fire the
  // event a second time.
  FLastText = Text();
  if (OnChange) OnChange(*this);
}

// ---- TMemo

TMemo::TMemo(TForm& form, int id, TScrollStyle scrollBars)
    : TControl(form, id), FScrollBars(scrollBars) {
  const DWORD scroll = scrollBars == TScrollStyle::ssVertical ? WS_VSCROLL : 0;
  // Without ES_AUTOHSCROLL a multiline edit wraps long lines at its right edge.
  CreateHandle("Edit", WS_VISIBLE | WS_TABSTOP | scroll | ES_MULTILINE | ES_AUTOVSCROLL,
               WS_EX_CLIENTEDGE);
}

void TMemo::SetReadOnly(bool readOnly) {
  FReadOnly = readOnly;
  SendMessageA(Handle(), EM_SETREADONLY, readOnly, 0);
}

std::vector<std::string> TMemo::Lines() const {
  std::vector<std::string> lines;
  const std::string text = Caption();
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      // Text after the last line break counts only when there is some: "a\r\nb\r\n" gives two
      // lines and empty text none, while an empty line in the middle is kept.
      if (start < text.size()) lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

void TMemo::Command(WORD code) {
  if (code != EN_CHANGE || Text() == FLastText) return;
  FLastText = Text();
  if (OnChange) OnChange(*this);
}

HBRUSH TMemo::ControlColor(HDC dc) {
  // Read-only text keeps the window colour, as the editable one has.
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  // This colours the cells behind the characters, the returned brush the rest. The brush is the
  // system's and must not be deleted.
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  return GetSysColorBrush(COLOR_WINDOW);
}

// The remaining bits pass through unchanged, so arrow keys, for one, still reach the memo.
UINT TMemo::DialogCode(UINT code, const MSG*) {
  // Enter, Escape and Tab belong to the form: default button, cancel button, next control.
  return code & ~(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
}

// ---- TCheckBox

TCheckBox::TCheckBox(TForm& form, int id) : TControl(form, id) {
  CreateHandle("Button", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX);
}

bool TCheckBox::Checked() const { return SendMessageA(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TCheckBox::SetChecked(bool checked) {
  if (checked == Checked()) return;
  SendMessageA(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  // BM_SETCHECK sends no BN_CLICKED, so a change made by code calls Click itself. The early return
  // above keeps setting the same state silent.
  Click();
}

void TCheckBox::Command(WORD code) {
  if (code == BN_CLICKED) Click();
}

HBRUSH TCheckBox::ControlColor(HDC dc) {
  // A brush holding the picture under the box, so that the form's paint shows around it.
  const int width = PixelWidth(), height = PixelHeight();
  if (width <= 0 || height <= 0) return nullptr;
  TMemoryDcHandle memory(CreateCompatibleDC(dc));
  TBitmapHandle bitmap(CreateCompatibleBitmap(dc, width, height));
  {
    TSelection selected(memory.Get(), bitmap.Get());
    SetViewportOrgEx(memory.Get(), -PixelBounds().left, -PixelBounds().top, nullptr);
    Form().PaintBackground(memory.Get(), PixelBounds(), nullptr);
  }
  FBackground.Reset(CreatePatternBrush(bitmap.Get()));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(Font().Color()));
  SetBrushOrgEx(dc, 0, 0, nullptr);
  return FBackground.Get();
}

}  // namespace vantro::ui
