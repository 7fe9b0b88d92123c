// The base of every control: a C++ object that owns one real child window of a form, so that
// screen readers and the test driver see it (class, text, id, visible, enabled, bounds).
//
// A control is created on a form, either as a named field (with the fixed id the form declares)
// or at run time with id 0, which takes the lowest free id of the reserved range (IdRange.h).
// It starts visible and enabled at (0, 0) with no size, in the form's font. Destroying the
// object destroys its window (and frees its id); a control must not outlive its form. All
// bounds are given and read in pixels at 96 DPI in the form's client area; the window is placed
// at the form's DPI, each edge scaled (ui's scaling rule, shared/DpiScale.h), so that controls
// that meet at 96 DPI meet at every DPI. The Pixel* bounds are where the window lies now, for
// drawing. Event handlers are plain std::function
// values, bound and rebound at run time; an exception leaving a handler reaches the
// application's error box (TApplication), a silent abort (vantro::EAbort) ends it quietly.
//
// Windowed controls come first in the z-order (in tab order); labels and images, drawn by the
// library, lie below them, each later one above the earlier ones, as if painted on the form.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "ui/Graphics.h"
#include "ui/Handles.h"

namespace vantro::ui {

class TForm;

// The common base of forms and controls: what an event handler receives as its sender.
class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// Keys and mouse buttons held during an event, combined with |.
enum TShiftFlag : unsigned {
  ssShift = 1,
  ssAlt = 2,
  ssCtrl = 4,
  ssLeft = 8,
  ssRight = 16,
  ssMiddle = 32,
  ssDouble = 64,  // the press is the second of a double click
};
using TShiftState = unsigned;

enum class TCursor { crDefault, crArrow, crHandPoint, crHourGlass };
HCURSOR CursorHandle(TCursor cursor);
// The shift state of the keyboard now.
TShiftState KeyShift();

using TNotifyEvent = std::function<void(TObject& sender)>;
using TMouseEvent =
    std::function<void(TObject& sender, TMouseButton button, TShiftState shift, int x, int y)>;
// The handler may set key to 0: the key is then consumed and nothing else sees it.
using TKeyEvent = std::function<void(TObject& sender, WORD& key, TShiftState shift)>;

// Binds a method of a form as a handler: Btn.OnClick = Bind(this, &TFormX::BtnClick).
template <typename T, typename R, typename... Args>
auto Bind(T* self, R (T::*method)(Args...)) {
  return [self, method](Args... args) { return (self->*method)(args...); };
}

class TControl : public TObject {
 public:
  ~TControl() override;

  TForm& Form() const { return FForm; }
  HWND Handle() const { return FHandle.Get(); }
  int Id() const { return FId; }

  int Left() const { return FBounds.left; }
  int Top() const { return FBounds.top; }
  int Width() const { return FBounds.right - FBounds.left; }
  int Height() const { return FBounds.bottom - FBounds.top; }
  int Right() const { return FBounds.right; }    // Left + Width
  int Bottom() const { return FBounds.bottom; }  // Top + Height
  RECT BoundsRect() const { return FBounds; }
  virtual void SetBounds(int left, int top, int width, int height);
  // The window's bounds in the form's client pixels at its DPI.
  RECT PixelBounds() const { return FPixelBounds; }
  int PixelWidth() const { return FPixelBounds.right - FPixelBounds.left; }
  int PixelHeight() const { return FPixelBounds.bottom - FPixelBounds.top; }
  int PixelsPerInch() const;
  void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
  void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
  void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
  void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }

  bool Visible() const;
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const;
  void SetEnabled(bool enabled);

  // The window text: a caption, or the text of an edit.
  std::string Caption() const;
  virtual void SetCaption(const std::string& caption);
  std::string Text() const { return Caption(); }
  void SetText(const std::string& text) { SetCaption(text); }

  // Shown by the application's hint event while the mouse is over the control; may hold a
  // line break.
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& hint);

  // The control's font. While ParentFont is set it follows the form's font; changing the font
  // clears ParentFont, and setting ParentFont again takes the form's font back.
  TFont& Font() { return FFont; }
  const TFont& Font() const { return FFont; }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool parentFont);

  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor cursor) { FCursor = cursor; }

  bool CanFocus() const;
  bool Focused() const;
  void SetFocus();

  // Marks the control for painting; Repaint paints it (and what lies under it) at once,
  // without processing messages, so that long handlers can show progress.
  void Invalidate();
  void Repaint();

  // Runs the click handler, as a click of the user would.
  virtual void Click();

  TNotifyEvent OnClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  // Fires before the control or the form handles the key (Tab, Enter and Escape included).
  TKeyEvent OnKeyDown;

  // The control that owns a window of this process, or nullptr.
  static TControl* FromHandle(HWND window);

 protected:
  // id 0: the lowest free id of the reserved run-time range.
  TControl(TForm& form, int id);

  // Creates the window (hidden unless style has WS_VISIBLE) at the current bounds.
  void CreateHandle(const char* className, DWORD style, DWORD exStyle = 0);
  // Destroys the window and makes a new one of the same class, styles, bounds, id and font in
  // its place; what the class's window held beyond these is the caller's to give again.
  void RecreateHandle();

  // Labels and images: drawn by the library over the form's background and the graphic
  // controls created before them; never tab stops; always below the windowed controls.
  virtual bool IsGraphic() const { return false; }
  // Draws a graphic control's content at (0, 0) of dc.
  virtual void PaintContent(HDC dc) { (void)dc; }

  // Notifications the form reflects to the control that sent them.
  virtual void Command(WORD code) { (void)code; }
  virtual bool Notify(NMHDR& header, LRESULT& result) {
    (void)header;
    (void)result;
    return false;
  }
  // WM_CTLCOLOR*: a brush for the background, or nullptr for the system's default.
  virtual HBRUSH ControlColor(HDC dc) {
    (void)dc;
    return nullptr;
  }
  // What the control tells the dialog manager it wants (WM_GETDLGCODE).
  virtual UINT DialogCode(UINT code, const MSG* message) {
    (void)message;
    return code;
  }
  virtual void FontChanged();
  virtual void TextChanged() {}
  // The window procedure of the control; the default passes to the class's own procedure.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Mouse button messages: calls the default procedure, then MouseDown or MouseUp.
  virtual LRESULT MouseButton(UINT message, WPARAM wParam, LPARAM lParam);
  // What a derived control does on the mouse; the defaults fire the events. Coordinates are
  // the control's own; a release outside a graphic control still reaches it.
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  // The mouse came onto the control, or left it; the defaults fire OnMouseEnter and
  // OnMouseLeave.
  virtual void MouseEntered();
  virtual void MouseLeft();
  void ApplyFont();
  void AddStyle(DWORD style, bool on);
  // Sets the size from one measured in pixels at the form's DPI (a text's extent), rounded up
  // so that the placed window holds it.
  void SetMeasuredSize(int pixelWidth, int pixelHeight);
  // The form moved to another DPI: the font is made again and the window placed anew; a
  // control that sizes itself by its content measures again.
  virtual void DpiChanged();

 private:
  friend class TForm;         // reflects notifications, paints graphic controls, destroys windows
  friend class THintTracker;  // fires MouseEntered and MouseLeft
  static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR subclassId, DWORD_PTR refData);
  // Destroys the window, if any, without telling this object.
  void DestroyHandle();
  void PaintGraphic();
  void FireMouse(UINT message, WPARAM wParam, LPARAM lParam);
  void PlaceWindow();

  TForm& FForm;
  int FId;
  TWindowHandle FHandle;
  RECT FBounds{0, 0, 0, 0};
  RECT FPixelBounds{0, 0, 0, 0};
  std::string FHint;
  TFont FFont;
  bool FParentFont = true;
  bool FTakingParentFont = false;
  TCursor FCursor = TCursor::crDefault;
};

}  // namespace vantro::ui
