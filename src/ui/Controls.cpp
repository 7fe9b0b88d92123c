#include "ui/Controls.h"

#include <windowsx.h>

#include "shared/DpiScale.h"
#include "shared/Exceptions.h"
#include "ui/Forms.h"

namespace vantro::ui {

namespace {

const char kControlProperty[] = "VantroControl";
// Windows identifies the hook by this id together with SubclassProc, so removal must pass the same
// pair as CreateHandle.
constexpr UINT_PTR kSubclassId = 1;

}  // namespace

HCURSOR CursorHandle(TCursor cursor) {
  switch (cursor) {
    case TCursor::crHandPoint:
      return LoadCursorA(nullptr, IDC_HAND);
    case TCursor::crHourGlass:
      return LoadCursorA(nullptr, IDC_WAIT);
    default:
      return LoadCursorA(nullptr, IDC_ARROW);
  }
}

// A negative GetKeyState means the key is down. Shift and Ctrl held together give 1 | 4 = 5.
TShiftState KeyShift() {
  TShiftState shift = 0;
  if (GetKeyState(VK_SHIFT) < 0) shift |= ssShift;
  if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
  if (GetKeyState(VK_CONTROL) < 0) shift |= ssCtrl;
  return shift;
}

// No window exists yet; CreateHandle must follow. FFont is copied before its OnChange is bound, so
// taking the form's font here leaves FParentFont true.
TControl::TControl(TForm& form, int id) : FForm(form), FFont(form.Font()) {
  FId = form.AddControl(*this, id);
  FFont.OnChange = [this] {
    if (!FTakingParentFont) FParentFont = false;
    FontChanged();
  };
}

TControl::~TControl() {
  Application.Hints().ControlGone(*this);
  FForm.RemoveControl(*this);
  DestroyHandle();
}

void TControl::DestroyHandle() {
  // Unhooked first: the window's last messages no longer reach this object.
  if (HWND window = FHandle.Get()) {
    RemoveWindowSubclass(window, SubclassProc, kSubclassId);
    RemovePropA(window, kControlProperty);
  }
  FHandle.Reset();
}

// Parents are not searched: a window that a control contains, such as the edit inside a combo box,
// gives nullptr.
TControl* TControl::FromHandle(HWND window) {
  return window ? static_cast<TControl*>(GetPropA(window, kControlProperty)) : nullptr;
}

void TControl::CreateHandle(const char* className, DWORD style, DWORD exStyle) {
  HWND window = CreateWindowExA(exStyle, className, "", style | WS_CHILD | WS_CLIPSIBLINGS,
                                FPixelBounds.left, FPixelBounds.top, PixelWidth(), PixelHeight(),
                                FForm.Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(FId)),
                                GetModuleHandleA(nullptr), nullptr);
  if (!window) throw Exception(std::string("Cannot create a control of class ") + className);
  FHandle.Reset(window);
  SetPropA(window, kControlProperty, this);
  SetWindowSubclass(window, SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
  ApplyFont();
  FForm.PlaceInZOrder(*this);
}

void TControl::RecreateHandle() {
  HWND window = Handle();
  if (!window) return;
  char className[256] = {};
  GetClassNameA(window, className, sizeof className);
  const auto style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
  const auto exStyle = static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE));
  const bool focused = Focused();
  FForm.Focus().Forget(*this);
  DestroyHandle();
  CreateHandle(className, style, exStyle);
  if (focused) SetFocus();
}

LRESULT CALLBACK TControl::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR, DWORD_PTR refData) {
  auto* self = reinterpret_cast<TControl*>(refData);
  if (message == WM_NCDESTROY) {
    // The form's window went first and took ours with it.
    RemoveWindowSubclass(window, SubclassProc, kSubclassId);
    RemovePropA(window, kControlProperty);
    // Release, not Reset: Windows is already destroying this window, so the object only forgets
    // it. Handle() is null from here on.
    self->FHandle.Release();
    return DefSubclassProc(window, message, wParam, lParam);
  }
  // A C++ exception must not unwind through the system code that called this procedure, so it ends
  // here and the message returns 0.
  try {
    return self->WindowProc(message, wParam, lParam);
  } catch (...) {
    Application.HandleException();
    return 0;
  }
}

LRESULT TControl::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefSubclassProc(Handle(), message, wParam, lParam);
}

LRESULT TControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
      Application.Hints().MouseMoved(Handle(), lParam);
      return DefaultProc(message, wParam, lParam);
    case WM_MOUSELEAVE:
      Application.Hints().MouseLeftWindow();
      return DefaultProc(message, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    // The second press of a quick pair arrives as a double click; it is a press all the same.
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      return MouseButton(message, wParam, lParam);
    case WM_SETCURSOR: {
      // The screen-wide cursor wins over the control's own: with crHourGlass on the screen, a
      // crHandPoint control shows the hourglass. When both are crDefault, or outside the client
      // area, the window class chooses.
      const TCursor cursor = Screen.Cursor() != TCursor::crDefault ? Screen.Cursor() : FCursor;
      if (LOWORD(lParam) == HTCLIENT && cursor != TCursor::crDefault) {
        ::SetCursor(CursorHandle(cursor));
        return TRUE;
      }
      return DefaultProc(message, wParam, lParam);
    }
    case WM_GETDLGCODE:
      // The class answers first, so DialogCode can add to its flags or take some away.
      return DialogCode(static_cast<UINT>(DefaultProc(message, wParam, lParam)),
                        reinterpret_cast<const MSG*>(lParam));
    case WM_SETFOCUS:
      FForm.Focus().Remember(this);
      FForm.Focus().UpdateDefaultFrame();
      return DefaultProc(message, wParam, lParam);
    case WM_SETTEXT: {
      // The text is stored first, so that Caption() already returns the new text inside
      // TextChanged. Typing in an edit does not send this message.
      const LRESULT result = DefaultProc(message, wParam, lParam);
      TextChanged();
      return result;
    }
    case WM_ERASEBKGND:
      // Claims the background is erased, because PaintGraphic covers the whole area in one copy;
      // erasing first would flicker.
      if (IsGraphic()) return 1;
      break;
    case WM_PAINT:
      if (IsGraphic()) {
        PaintGraphic();
        return 0;
      }
      break;
  }
  return DefaultProc(message, wParam, lParam);
}

// Handlers run after the class has reacted to the button, and the class's result is returned
// whatever they do.
LRESULT TControl::MouseButton(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = DefaultProc(message, wParam, lParam);
  FireMouse(message, wParam, lParam);
  return result;
}

void TControl::FireMouse(UINT message, WPARAM wParam, LPARAM lParam) {
  const bool doubleClick =
      message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK;
  const bool down = doubleClick || message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN ||
                    message == WM_MBUTTONDOWN;
  const TMouseButton button =
      (message == WM_RBUTTONDOWN || message == WM_RBUTTONUP || message == WM_RBUTTONDBLCLK)
          ? TMouseButton::mbRight
      : (message == WM_MBUTTONDOWN || message == WM_MBUTTONUP || message == WM_MBUTTONDBLCLK)
          ? TMouseButton::mbMiddle
          : TMouseButton::mbLeft;
  TShiftState shift = KeyShift();
  if (doubleClick) shift |= ssDouble;
  if (wParam & MK_LBUTTON) shift |= ssLeft;
  if (wParam & MK_RBUTTON) shift |= ssRight;
  if (wParam & MK_MBUTTON) shift |= ssMiddle;
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  // Graphic controls keep the mouse while a button is down, so that the release reaches
  // them also outside their bounds.
  bool clicked = false;
  if (IsGraphic()) {
    if (down) {
      SetCapture(Handle());
    } else if (GetCapture() == Handle()) {
      ReleaseCapture();
      clicked = button == TMouseButton::mbLeft && x >= 0 && y >= 0 && x < PixelWidth() &&
                y < PixelHeight();
    }
  }
  if (clicked) Click();
  if (down)
    MouseDown(button, shift, x, y);
  else
    MouseUp(button, shift, x, y);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(*this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(*this, button, shift, x, y);
}

void TControl::MouseEntered() {
  if (OnMouseEnter) Application.Guard([this] { OnMouseEnter(*this); });
}

void TControl::MouseLeft() {
  if (OnMouseLeave) Application.Guard([this] { OnMouseLeave(*this); });
}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  const RECT bounds{left, top, left + width, top + height};
  if (EqualRect(&bounds, &FBounds)) return;
  FBounds = bounds;
  PlaceWindow();
}

int TControl::PixelsPerInch() const { return FForm.PixelsPerInch(); }

void TControl::PlaceWindow() {
  const int dpi = PixelsPerInch();
  const RECT placed{ScaleToDpi(FBounds.left, dpi), ScaleToDpi(FBounds.top, dpi),
                    ScaleToDpi(FBounds.right, dpi), ScaleToDpi(FBounds.bottom, dpi)};
  if (EqualRect(&placed, &FPixelBounds)) return;
  FPixelBounds = placed;
  if (Handle())
    MoveWindow(Handle(), placed.left, placed.top, placed.right - placed.left,
               placed.bottom - placed.top, TRUE);
}

void TControl::SetMeasuredSize(int pixelWidth, int pixelHeight) {
  const int dpi = PixelsPerInch();
  SetBounds(Left(), Top(), ScaleSpanFromDpiUp(Left(), pixelWidth, dpi),
            ScaleSpanFromDpiUp(Top(), pixelHeight, dpi));
}

void TControl::DpiChanged() {
  const bool parentFont = FParentFont;
  FTakingParentFont = true;
  FFont.SetPixelsPerInch(PixelsPerInch());
  FTakingParentFont = false;
  FParentFont = parentFont;
  FPixelBounds = RECT{-1, -1, -1, -1};
  PlaceWindow();
}

bool TControl::Visible() const {
  // Reads the control's own style bit. IsWindowVisible would also be false while the form is
  // hidden, and SetVisible(false) would then do nothing.
  return Handle() && (GetWindowLongA(Handle(), GWL_STYLE) & WS_VISIBLE) != 0;
}

void TControl::SetVisible(bool visible) {
  if (!Handle() || visible == Visible()) return;
  if (!visible) FForm.Focus().Forget(*this);
  ShowWindow(Handle(), visible ? SW_SHOWNOACTIVATE : SW_HIDE);
  FForm.Focus().UpdateDefaultFrame();
}

bool TControl::Enabled() const { return Handle() && IsWindowEnabled(Handle()); }

void TControl::SetEnabled(bool enabled) {
  if (!Handle()) return;
  if (!enabled) FForm.Focus().Forget(*this);
  EnableWindow(Handle(), enabled);
  if (IsGraphic()) Invalidate();
}

std::string TControl::Caption() const {
  if (!Handle()) return {};
  // One extra byte holds the terminating null: "Open" needs 5, GetWindowTextA returns 4, and the
  // string is cut to that.
  std::string text(static_cast<size_t>(GetWindowTextLengthA(Handle())) + 1, '\0');
  text.resize(
      static_cast<size_t>(GetWindowTextA(Handle(), text.data(), static_cast<int>(text.size()))));
  return text;
}

void TControl::SetCaption(const std::string& caption) {
  // Setting the same text again is skipped, which saves a redraw and a TextChanged call.
  if (Handle() && caption != Caption()) SetWindowTextA(Handle(), caption.c_str());
}

void TControl::SetHint(const std::string& hint) {
  FHint = hint;
  Application.Hints().HintChanged(*this);
}

void TControl::SetParentFont(bool parentFont) {
  if (parentFont) {
    // Marks the change as the form's font, so that the OnChange handler does not take it for a
    // font of the control's own.
    FTakingParentFont = true;
    FFont = FForm.Font();
    FTakingParentFont = false;
  }
  FParentFont = parentFont;
}

void TControl::ApplyFont() {
  // The window keeps only the font handle, not a copy, so it must be sent again whenever the font
  // changes.
  if (Handle()) SendMessageA(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(FFont.Handle()), TRUE);
}

void TControl::FontChanged() {
  ApplyFont();
  Invalidate();
}

void TControl::AddStyle(DWORD style, bool on) {
  if (!Handle()) return;
  const LONG old = GetWindowLongA(Handle(), GWL_STYLE);
  const LONG changed = on ? (old | static_cast<LONG>(style)) : (old & ~static_cast<LONG>(style));
  if (changed != old) SetWindowLongA(Handle(), GWL_STYLE, changed);
}

bool TControl::CanFocus() const { return Visible() && Enabled() && FForm.Visible(); }

bool TControl::Focused() const { return Handle() && GetFocus() == Handle(); }

void TControl::SetFocus() { FForm.SetActiveControl(this); }

void TControl::Invalidate() {
  if (!Handle()) return;
  if (IsGraphic())
    RedrawWindow(FForm.Handle(), &FPixelBounds, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  else
    InvalidateRect(Handle(), nullptr, TRUE);
}

void TControl::Repaint() {
  if (!Handle()) return;
  if (IsGraphic())
    RedrawWindow(FForm.Handle(), &FPixelBounds, nullptr,
                 RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  else
    RedrawWindow(Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void TControl::Click() {
  if (OnClick) OnClick(*this);
}

void TControl::PaintGraphic() {
  TPaintDc paint(Handle());
  const int width = PixelWidth(), height = PixelHeight();
  if (width <= 0 || height <= 0) return;
  // Composed off screen: the form's background, the graphic controls below, then this one.
  TMemoryDcHandle memory(CreateCompatibleDC(paint.Get()));
  TBitmapHandle bitmap(CreateCompatibleBitmap(paint.Get(), width, height));
  TSelection selected(memory.Get(), bitmap.Get());
  SetViewportOrgEx(memory.Get(), -FPixelBounds.left, -FPixelBounds.top, nullptr);
  FForm.PaintBackground(memory.Get(), FPixelBounds, this);
  SetViewportOrgEx(memory.Get(), 0, 0, nullptr);
  PaintContent(memory.Get());
  BitBlt(paint.Get(), 0, 0, width, height, memory.Get(), 0, 0, SRCCOPY);
}

}  // namespace vantro::ui
