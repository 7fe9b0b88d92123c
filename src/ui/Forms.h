// Forms (top-level windows holding controls), the application object and the screen object.
//
// A form class derives from TForm, passes its window class name (the C++ class name, which the
// test driver looks for) and declares its controls as fields, each constructed with *this and
// its fixed id; design settings go in the constructor body. Create forms through
// Application.CreateForm<T>(), which fires OnCreate once the object is complete; the first form
// created becomes the main form, and closing it ends the program.
//
// Keyboard handling is the dialog manager's: Tab and Shift+Tab walk the tab order, Enter clicks
// the default button (the focused button, else the first visible and enabled button marked
// Default), Escape clicks the visible and enabled Cancel button, Space presses the focused
// button or check box, and access keys ("&" in captions) click a button or focus a label's
// FocusControl.
//
// The state shared between forms, controls and the application sits in three small objects:
// each form's TFocusTracker (the control to focus, the default and cancel buttons), the
// application's THintTracker (the control under the mouse and its hint) and its TMessagePump
// (the one loop that Run, ShowModal and ProcessMessages share).
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ui/Controls.h"
#include "ui/IdRange.h"

namespace vantro::ui {

class TButton;
class TLabel;

// The DPI a window is shown at: its own where the system gives one per window, else the
// screen's.
int WindowDpi(HWND window);

enum class TBorderStyle {
  bsSingle,  // fixed frame, caption, system menu and minimise box
  bsDialog,  // fixed dialog frame, caption and system menu
  bsNone,    // no frame and no caption
};

enum class TPosition {
  poDesigned,      // where SetBounds put it
  poScreenCenter,  // centred on the screen when first shown
};

using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = IDOK;
inline constexpr TModalResult mrCancel = IDCANCEL;
inline constexpr TModalResult mrYes = IDYES;
inline constexpr TModalResult mrNo = IDNO;

using TPaintEvent = std::function<void(TObject& sender, TCanvas& canvas)>;
using TMessageEvent = std::function<void(WPARAM wParam, LPARAM lParam)>;

// Which control of a form has, or last had, the keyboard focus, and from it which button Enter
// clicks: the focused button, else the first usable button marked Default. A control counts as
// usable while it has a window and is visible and enabled.
class TFocusTracker {
 public:
  explicit TFocusTracker(const TForm& form) : FForm(form) {}
  TFocusTracker(const TFocusTracker&) = delete;
  TFocusTracker& operator=(const TFocusTracker&) = delete;

  // The remembered control while it is usable, else nullptr.
  TControl* Active() const;
  // A control took the focus, or is to take it when the form is next active (nullptr: none).
  void Remember(TControl* control);
  // A control can no longer be the one to focus: hidden, disabled or gone.
  void Forget(const TControl& control);
  // Focuses the remembered control, else the first tab stop, else the form itself.
  void Restore(HWND formWindow) const;

  TButton* DefaultButton() const;
  TButton* CancelButton() const;
  // Gives the thick default frame to the button Enter would click now, and takes it from the
  // others.
  void UpdateDefaultFrame() const;

 private:
  const TForm& FForm;
  TControl* FControl = nullptr;
};

// The one message loop of the program: Run, ShowModal and ProcessMessages all take their
// messages here, so the quit message ends each of them, and every loop around it, alike.
class TMessagePump {
 public:
  // handle: what is done with each message taken (keyboard handling, then dispatch).
  explicit TMessagePump(std::function<void(MSG& message)> handle)
      : FHandleMessage(std::move(handle)) {}
  TMessagePump(const TMessagePump&) = delete;
  TMessagePump& operator=(const TMessagePump&) = delete;

  // Waits for and handles messages until done() holds or the program is terminated.
  void RunUntil(const std::function<bool()>& done);
  // Handles the messages waiting now, then returns.
  void RunWaiting();
  // Set once the quit message has been taken (or the queue failed); the loops then end.
  bool Terminated() const { return FTerminated; }
  // The quit message's code; 1 when the queue failed.
  int ExitCode() const { return FExitCode; }

 private:
  // Takes the next message (waiting for one, or only when one is waiting); false when there
  // is none to handle: nothing waiting, or the quit message, which terminates.
  bool Take(MSG& message, bool wait);

  std::function<void(MSG&)> FHandleMessage;
  bool FTerminated = false;
  int FExitCode = 0;
};

class TForm : public TObject {
 public:
  // windowClass: the name of the window class registered for this form.
  explicit TForm(const std::string& windowClass);
  ~TForm() override;

  HWND Handle() const { return FHandle.Get(); }
  static TForm* FromHandle(HWND window);

  std::string Caption() const;
  void SetCaption(const std::string& caption);
  // Outer bounds in screen pixels, and the client area's size in pixels at 96 DPI (placed at
  // the form's DPI, as the controls' bounds are).
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetBounds(int left, int top, int width, int height);
  int ClientWidth() const;
  int ClientHeight() const;
  void SetClientSize(int width, int height);

  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle style);
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition position) { FPosition = position; }
  // The DPI the form and its controls are placed and their fonts made at: the window's when
  // it was made, then what WM_DPICHANGED says. Setting another DPI makes the fonts again and
  // places every control and the client area anew (OnDpiChanged fires); a suggested rectangle,
  // the system's for the new screen, moves the window there first.
  int PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int pixelsPerInch, const RECT* suggested = nullptr);
  // The window's icon, from a picture that holds an icon (ignored for a bitmap).
  void SetIcon(const TPicture& picture);

  // The form's font, which every control with ParentFont set follows.
  TFont& Font() { return FFont; }
  // The background colour under OnPaint.
  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& hint) { FHint = hint; }

  // A form that stays behind the program's other windows: a click does not activate it, and as
  // a tool window it is neither on the taskbar nor in the task switcher.
  bool NoActivate() const { return FNoActivate; }
  void SetNoActivate(bool noActivate);

  bool Visible() const;
  // Show fires OnShow before the window appears; the first show places a centred form.
  void Show();
  // Shows the form as Show does but without activating it, then brings front (shown already) back
  // over it. front is raised once this form is on the screen: a place in the stacking given
  // with the show itself does not hold everywhere (Wine without a window manager puts a newly
  // shown window on top whatever the show asked).
  void ShowBehind(const TForm& front);
  void Hide();
  // Brings the form to the front and gives it the keyboard focus.
  void SetFocus();
  // Closes the form: a modal form ends its modal loop with mrCancel (unless a result is set),
  // any other form is destroyed (OnDestroy fires); the main form's end ends the program.
  void Close();
  // Shows the form modally over the active form and runs messages until ModalResult is set
  // (by a button's ModalResult, by code, or mrCancel when closed); then hides it.
  TModalResult ShowModal();
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult result) { FModalResult = result; }

  // The control that has, or last had, the keyboard focus on this form; nullptr when none or
  // when that control is hidden, disabled or gone. Setting it focuses the control now when the
  // form is active, else when the form next becomes active.
  TControl* ActiveControl() const;
  void SetActiveControl(TControl* control);
  // Puts these windowed controls first in the tab order, in this order; others follow.
  void SetTabOrder(std::initializer_list<TControl*> controls);

  // Handler for a message the form does not handle itself: a private one (WM_USER and above)
  // posted to it, or a system notice such as WM_DEVICECHANGE. The message then gives 0.
  void SetMessageHandler(UINT message, TMessageEvent handler);
  void PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

  // A hook in front of the form's window procedure, for a control that must see a message its
  // form receives (a top-level window's system notices, say): it sees every message first and
  // gives true, with the result, to take it, false to pass it on. Hooks added later run before
  // those added earlier; removing one (by the number AddWindowHook gave) puts the chain back.
  using TWindowHook =
      std::function<bool(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)>;
  int AddWindowHook(TWindowHook hook);
  void RemoveWindowHook(int hook);

  void Invalidate();
  void Repaint();

  // Controls of the form in creation order.
  const std::vector<TControl*>& Controls() const { return FControls; }

  TNotifyEvent OnCreate;
  TNotifyEvent OnShow;
  TNotifyEvent OnDestroy;  // when the window is destroyed: closed, or at the end of the program
  TNotifyEvent OnActivate;
  // The canvas is in the window's pixels at PixelsPerInch (TCanvas::Scale places a figure).
  TPaintEvent OnPaint;
  // After the form was placed at another DPI: for what a form lays out beyond its controls.
  TNotifyEvent OnDpiChanged;

  // The form's focus and default-button tracking.
  TFocusTracker& Focus() { return FFocus; }
  const TFocusTracker& Focus() const { return FFocus; }

  // A character message for this form: a label's access key focuses its FocusControl. True
  // when it was taken so.
  bool HandleAccelerator(const MSG& message);

  // Paints what lies under a graphic control: the form's colour, OnPaint, and the graphic
  // controls created before it. dc's origin is the form's client origin.
  void PaintBackground(HDC dc, const RECT& area, const TControl* below);

 protected:
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  friend class TControl;  // controls add and remove themselves
  static LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  int AddControl(TControl& control, int id);
  void RemoveControl(TControl& control);
  void PlaceInZOrder(TControl& control);
  // Places a centred form at its first show and fires OnShow.
  void PrepareShow();
  void Paint();
  void Activated(bool active);
  LRESULT ReflectCommand(WPARAM wParam, LPARAM lParam);
  LRESULT ReflectNotify(LPARAM lParam);
  LRESULT ReflectColor(UINT message, WPARAM wParam, LPARAM lParam);
  void FontChanged();
  void WindowDestroyed();
  DWORD Style() const;
  DWORD ExStyle() const;

  TWindowHandle FHandle;
  TFont FFont;
  TColor FColor = clBtnFace;
  int FPixelsPerInch = 96;
  std::string FHint;
  TBorderStyle FBorderStyle = TBorderStyle::bsSingle;
  TPosition FPosition = TPosition::poDesigned;
  bool FNoActivate = false;
  bool FPlaced = false;
  bool FModal = false;
  TModalResult FModalResult = mrNone;
  TIconHandle FIcon;
  std::vector<TControl*> FControls;
  std::set<int> FRunTimeIds;
  TFocusTracker FFocus{*this};
  std::map<UINT, TMessageEvent> FMessageHandlers;
  std::vector<std::pair<int, std::shared_ptr<TWindowHook>>> FWindowHooks;
  int FLastWindowHook = 0;
};

// Follows the mouse over the forms of the program: which control is under it (firing its
// OnMouseEnter and OnMouseLeave) and the hint that belongs there: the control's own, else its
// form's. Disabled controls count too: their hint shows like any other.
class THintTracker {
 public:
  // changed: told the new hint whenever it changes.
  explicit THintTracker(std::function<void(const std::string& hint)> changed)
      : FChanged(std::move(changed)) {}
  THintTracker(const THintTracker&) = delete;
  THintTracker& operator=(const THintTracker&) = delete;

  const std::string& Hint() const { return FHint; }
  // The mouse moved over a window of a form or control (point in its client coordinates), or
  // left it.
  void MouseMoved(HWND window, LPARAM point);
  void MouseLeftWindow();
  // A control's hint changed: shown now when the mouse is over it.
  void HintChanged(TControl& control);
  // A control or a form goes away: it is under the mouse no longer.
  void ControlGone(const TControl& control);
  void FormGone(const TForm& form);

 private:
  void MouseAt(POINT screen);
  void SetMouseControl(TControl* control, TForm* form);
  void SetHint(const std::string& hint);

  std::function<void(const std::string&)> FChanged;
  std::string FHint;
  TControl* FMouseControl = nullptr;
};

class TApplication {
 public:
  // Whether Run shows the main form first (a program that runs with no window clears it).
  bool ShowMainForm = true;
  // The caption of the error box and of the program in the task list.
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& title) { FTitle = title; }
  TForm* MainForm() const { return FMainForm; }

  // Makes a form, fires its OnCreate (an error there reaches the error box) and keeps it until
  // Run ends. The first form made is the main form.
  template <typename T, typename... Args>
  T& CreateForm(Args&&... args) {
    auto form = std::make_unique<T>(std::forward<Args>(args)...);
    T& result = *form;
    Adopt(std::move(form));
    return result;
  }

  // Shows the main form (when hidden) and runs the message loop until the quit message; then
  // destroys every form's window (their OnDestroy fire) and the forms. Gives the exit code.
  int Run();
  // Handles the messages waiting now, then returns.
  void ProcessMessages();
  // Ends the message loop (posts the quit message).
  void Terminate(int exitCode = 0);
  bool Terminated() const { return FPump.Terminated(); }
  // The message loop that Run, ProcessMessages and every modal form share.
  TMessagePump& MessagePump() { return FPump; }

  // The hint of the control under the mouse (its own, else its form's). OnHint fires whenever
  // it changes.
  const std::string& Hint() const { return FHints.Hint(); }
  std::function<void(const std::string& hint)> OnHint;
  THintTracker& Hints() { return FHints; }

  // The forms made by CreateForm, in the order made; the main form's window.
  std::vector<TForm*> Forms() const;
  HWND MainWindow() const;

  // A message box over the main form with its caption as title (MessageBoxA flags and result).
  int MessageBox(const std::string& text, UINT flags) const;
  int MessageBox(const std::string& text, const std::string& caption, UINT flags) const;

  // The error box for an exception that left an event handler: its message, the error icon,
  // the application title as caption. A silent abort (vantro::EAbort) shows nothing.
  void ShowException(const std::exception& error) const;
  // Call inside a catch block: shows the current exception as ShowException does.
  void HandleException() const;

  // Runs an action, reporting an exception that leaves it as HandleException does.
  template <typename Action>
  void Guard(Action&& action) const {
    try {
      action();
    } catch (...) {
      HandleException();
    }
  }

 private:
  friend class TForm;  // a form's destructor tells the application it is gone
  void Adopt(std::unique_ptr<TForm> form);
  void ForgetForm(TForm& form);
  bool PreTranslate(MSG& message);
  void HandleMessage(MSG& message);

  std::string FTitle;
  TForm* FMainForm = nullptr;
  std::vector<std::unique_ptr<TForm>> FForms;
  TMessagePump FPump{[this](MSG& message) { HandleMessage(message); }};
  THintTracker FHints{[this](const std::string& hint) {
    if (OnHint) Guard([&] { OnHint(hint); });
  }};
};

class TScreen {
 public:
  int Width() const;
  int Height() const;
  int ColorDepth() const;  // bits per pixel
  int PixelsPerInch() const;
  // crHourGlass shows the hourglass over every form until set back to crDefault.
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor cursor);

 private:
  TCursor FCursor = TCursor::crDefault;
};

// Shows the hourglass for its lifetime, then restores the cursor before it.
class THourGlass {
 public:
  THourGlass();
  THourGlass(const THourGlass&) = delete;
  THourGlass& operator=(const THourGlass&) = delete;
  ~THourGlass();

 private:
  TCursor Saved;
};

inline TApplication Application;
inline TScreen Screen;

}  // namespace vantro::ui
