// The end-to-end driver: starts a Windows program under the same Wine prefix and drives it from
// outside, the way a user or a screen reader sees it (top-level windows, child controls by id,
// message boxes, tree items, the screen).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/Handles.h"

namespace vantro::e2e {

using std::chrono::milliseconds;
inline constexpr milliseconds kDefaultTimeout{15000};

// Raised when the program under test does not do what the test waits for.
class EDriverError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A kernel object (process, thread) that is empty when null.
using TKernelHandle = ui::TNullHandle<HANDLE, CloseHandle>;

struct TControl {
  HWND Handle = nullptr;
  int Id = 0;
  std::string Class;
  std::string Text;
  bool Visible = false;
  bool Enabled = false;
  RECT Bounds{};  // in the client coordinates of the top-level window
};

struct TMessageBox {
  HWND Handle = nullptr;
  std::string Caption;
  std::string Text;
  std::vector<int> Buttons;  // command ids: IDOK, IDCANCEL, IDYES, IDNO, ...
  bool ErrorIcon = false;    // detected from the icon shown, when the platform lets us tell
};

struct TTreeItem {
  HTREEITEM Handle = nullptr;
  std::string Text;
  int Level = 0;  // 0 for a root item
  int Image = 0;
  int SelectedImage = 0;
  int StateImage = 0;  // index of the state picture, 0 when none
  bool Selected = false;
  bool Expanded = false;
  bool HasChildren = false;
  LPARAM Data = 0;
};

// One started program. The process handle is closed on destruction; a program still running then
// is terminated, so that a failing test leaves nothing behind. A program the driver starts runs in
// a job of its own, which counts the processes it starts.
class TProcess {
 public:
  static TProcess Start(const std::string& program, const std::vector<std::string>& arguments,
                        const std::string& workingFolder = {});
  // A program that is already running (one another program started, say).
  static TProcess Open(DWORD processId);
  TProcess() = default;
  TProcess(TProcess&& other) noexcept = default;
  TProcess& operator=(TProcess&& other) noexcept;
  TProcess(const TProcess&) = delete;
  TProcess& operator=(const TProcess&) = delete;
  ~TProcess();

  DWORD Id() const { return ProcessId; }
  HANDLE Handle() const { return Process.Get(); }
  bool Running() const;
  // How many processes have run in the program's job: the program, those it started, those they
  // started, also those that have ended since. Only for a program that Start started.
  DWORD ProcessesStarted() const;

  // A visible top-level window of this process whose class and caption match (an empty text
  // matches any), once it shows on the screen what it has painted. Raises EDriverError after
  // the timeout.
  HWND WaitForWindow(const std::string& className, const std::string& caption = {},
                     milliseconds timeout = kDefaultTimeout) const;
  // The visible top-level windows of this process (message boxes included).
  std::vector<HWND> TopLevelWindows() const;

  // A message box (dialog class "#32770") of this process, with its caption, text and buttons.
  TMessageBox WaitForMessageBox(milliseconds timeout = kDefaultTimeout) const;

  // Waits for the process to end and gives its exit code; raises EDriverError on timeout.
  DWORD WaitForExit(milliseconds timeout = kDefaultTimeout) const;

  void Terminate(UINT exitCode = 1);

 private:
  TProcess(TKernelHandle job, HANDLE process, DWORD id)
      : Job(std::move(job)), Process(process), ProcessId(id) {}
  TKernelHandle Job;
  TKernelHandle Process;
  DWORD ProcessId = 0;
};

// Controls of a top-level window, in z-order, with every descendant (not just direct children).
std::vector<TControl> Controls(HWND window);
// The control with this id; raises EDriverError when there is none.
TControl Control(HWND window, int id);
std::string WindowText(HWND window);
std::string ClassName(HWND window);
// A copy of part of the screen: its pixels row by row from the top-left corner, as 0x00RRGGBB.
struct TScreenImage {
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Pixels;
  uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};
// Every look at the screen goes through this one copy. Raises EDriverError when it cannot copy.
TScreenImage CaptureScreen(const RECT& area);
// The pixels of the screen under a window (empty when the window has no area).
std::vector<uint32_t> ScreenPixels(HWND window);
// The colour on the screen at a point (screen coordinates), as a COLORREF.
COLORREF ScreenPixel(POINT point);

// A message round trip: returns once the thread that owns the window has taken up a message sent
// to it, that is, has handled everything sent before and come back for more. False when the
// window is gone or did not answer within the timeout.
bool RoundTrip(HWND window, milliseconds timeout = kDefaultTimeout);

// Clicks a button: raises EDriverError if it is hidden or disabled, as a user could not click it.
void Click(HWND window, int id);
// Presses a button of a message box (IDOK, IDYES, ...).
void Press(const TMessageBox& box, int buttonId);
// Types text into an edit character by character, as the keyboard would.
void Type(HWND window, int id, const std::string& text);
// Replaces the whole text of an edit, as pasting over its selected text would.
void SetText(HWND window, int id, const std::string& text);
// Moves the mouse over a point of a control (client coordinates of the control).
void MoveMouse(HWND control, POINT point);
// Presses and releases the left mouse button over a point of a control.
void MouseDown(HWND control, POINT point);
void MouseUp(HWND control, POINT point);
void ClickAt(HWND control, POINT point);
// Sends virtual keys through the input queue of the foreground window (brought forward first).
void PressKeys(HWND window, const std::vector<WORD>& virtualKeys);
// Presses the keys together, in order, and releases them in reverse (Alt+N: {VK_MENU, 'N'}).
void PressChord(HWND window, const std::vector<WORD>& virtualKeys);
// The id of the control that has the keyboard focus in the window's thread, 0 when none.
int FocusedControlId(HWND window);
// The window that holds the mouse in the window's thread (SetCapture), null when none.
HWND MouseCapture(HWND window);

// Tree views: all items, depth first; select one; the bounds of an item's label.
std::vector<TTreeItem> TreeItems(HWND tree);
TTreeItem TreeItem(HWND tree, const std::string& text);
void SelectTreeItem(HWND tree, HTREEITEM item);
RECT TreeItemLabelBounds(HWND tree, HTREEITEM item);

// Waits until a condition about a window holds, checking it after each message round trip to the
// window: what the window does in answer to the input and messages it was given shows within a
// few round trips, at the pace of the program itself and not of a clock. False after the timeout.
template <typename Condition>
bool WaitFor(HWND window, Condition condition, milliseconds timeout = kDefaultTimeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    const auto left =
        std::chrono::duration_cast<milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // A window that has gone answers no more; the condition is then checked once more.
    if (!RoundTrip(window, left)) return condition();
  }
  return true;
}

// Waits until a condition that no window of the program answers for holds (a file another
// program writes, a window that is still to be made), polling; false after the timeout.
template <typename Condition>
bool WaitUntil(Condition condition, milliseconds timeout = kDefaultTimeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Sleep(20);
  }
  return true;
}

// Saves the whole screen as a PNG file. Raises EDriverError when it cannot.
void SaveScreenshot(const std::string& path);

// What programs write with OutputDebugStringA while no debugger is attached, collected the way a
// debug monitor collects it: each writer waits for the shared buffer to be free, fills it with
// its process id and the text, and signals; the monitor copies the text out and frees the
// buffer. One monitor at a time in a session (EDriverError when another holds the buffer).
class TDebugOutput {
 public:
  TDebugOutput();
  TDebugOutput(const TDebugOutput&) = delete;
  TDebugOutput& operator=(const TDebugOutput&) = delete;
  ~TDebugOutput();

  // The texts one process wrote so far that begin with prefix, without it, in their order.
  std::vector<std::string> Lines(DWORD processId, const std::string& prefix) const;
  // Waits until that process has written a text beginning with prefix + start; false after the
  // timeout.
  bool WaitForLine(DWORD processId, const std::string& prefix, const std::string& start,
                   milliseconds timeout = kDefaultTimeout) const;

 private:
  struct TState;
  std::unique_ptr<TState> State;
};

}  // namespace vantro::e2e
