#include "Driver.h"

#include <commctrl.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace vantro::e2e {

namespace {

std::string QuoteArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  // Quoting as the C runtime splits a command line: backslashes double only before a quote.
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

struct TFindWindow {
  DWORD ProcessId;
  std::vector<HWND> Found;
};

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM param) {
  auto* find = reinterpret_cast<TFindWindow*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == find->ProcessId && IsWindowVisible(window)) find->Found.push_back(window);
  return TRUE;
}

BOOL CALLBACK CollectChild(HWND window, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
  return TRUE;
}

std::vector<HWND> Descendants(HWND window) {
  std::vector<HWND> found;
  EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&found));
  return found;
}

TControl Describe(HWND top, HWND control) {
  TControl result;
  result.Handle = control;
  result.Id = GetDlgCtrlID(control);
  result.Class = ClassName(control);
  result.Text = WindowText(control);
  result.Visible = IsWindowVisible(control);
  result.Enabled = IsWindowEnabled(control);
  RECT bounds{};
  GetWindowRect(control, &bounds);
  MapWindowPoints(HWND_DESKTOP, top, reinterpret_cast<POINT*>(&bounds), 2);
  result.Bounds = bounds;
  return result;
}

// Memory inside the process that owns a window, for the common-control messages that carry
// pointers (the system copies nothing for them across processes).
class TRemoteBuffer {
 public:
  TRemoteBuffer(HWND window, size_t size) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    Process.Reset(
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId));
    if (!Process) throw EDriverError("cannot open the process that owns the window");
    Address = VirtualAllocEx(Process.Get(), nullptr, size, MEM_COMMIT, PAGE_READWRITE);
    if (!Address) throw EDriverError("cannot allocate memory in the process that owns the window");
  }
  ~TRemoteBuffer() { VirtualFreeEx(Process.Get(), Address, 0, MEM_RELEASE); }
  TRemoteBuffer(const TRemoteBuffer&) = delete;
  TRemoteBuffer& operator=(const TRemoteBuffer&) = delete;

  char* At(size_t offset) const { return static_cast<char*>(Address) + offset; }
  void Write(size_t offset, const void* data, size_t size) const {
    if (!WriteProcessMemory(Process.Get(), At(offset), data, size, nullptr))
      throw EDriverError("cannot write into the process that owns the window");
  }
  void Read(size_t offset, void* data, size_t size) const {
    if (!ReadProcessMemory(Process.Get(), At(offset), data, size, nullptr))
      throw EDriverError("cannot read from the process that owns the window");
  }

 private:
  TKernelHandle Process;
  void* Address = nullptr;
};

LRESULT SendChecked(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, 10000, &result))
    throw EDriverError("the window did not answer within 10 s");
  return static_cast<LRESULT>(result);
}

TTreeItem ReadTreeItem(HWND tree, HTREEITEM handle, int level) {
  constexpr size_t kTextSize = 1024;
  TRemoteBuffer remote(tree, sizeof(TVITEMA) + kTextSize);
  TVITEMA item{};
  item.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE |
              TVIF_CHILDREN | TVIF_PARAM;
  item.hItem = handle;
  item.stateMask = TVIS_STATEIMAGEMASK | TVIS_SELECTED | TVIS_EXPANDED;
  item.pszText = remote.At(sizeof(TVITEMA));
  item.cchTextMax = kTextSize;
  remote.Write(0, &item, sizeof item);
  if (!SendChecked(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(remote.At(0))))
    throw EDriverError("cannot read a tree item");
  remote.Read(0, &item, sizeof item);
  std::string text(kTextSize, '\0');
  remote.Read(sizeof(TVITEMA), text.data(), kTextSize);
  text.resize(text.find('\0') == std::string::npos ? kTextSize : text.find('\0'));

  TTreeItem result;
  result.Handle = handle;
  result.Text = text;
  result.Level = level;
  result.Image = item.iImage;
  result.SelectedImage = item.iSelectedImage;
  result.StateImage = static_cast<int>((item.state & TVIS_STATEIMAGEMASK) >> 12);
  result.Selected = (item.state & TVIS_SELECTED) != 0;
  result.Expanded = (item.state & TVIS_EXPANDED) != 0;
  result.HasChildren = item.cChildren != 0;
  result.Data = item.lParam;
  return result;
}

void CollectTreeItems(HWND tree, HTREEITEM first, int level, std::vector<TTreeItem>& items) {
  for (HTREEITEM item = first; item;
       item = reinterpret_cast<HTREEITEM>(
           SendChecked(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
    items.push_back(ReadTreeItem(tree, item, level));
    auto child = reinterpret_cast<HTREEITEM>(
        SendChecked(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
    CollectTreeItems(tree, child, level + 1, items);
  }
}

// A 32-bit top-down bitmap selected into a memory device context, its pixels readable in place.
class TPixelCanvas {
 public:
  TPixelCanvas(int width, int height) : Width(width), Height(height) {
    const ui::TWindowDc screen(nullptr);
    Dc.Reset(CreateCompatibleDC(screen.Get()));
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    Bitmap.Reset(CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &Bits, nullptr, 0));
    if (!Dc || !Bitmap) throw EDriverError("cannot make a bitmap to copy the screen into");
    Selected.emplace(Dc.Get(), Bitmap.Get());
  }
  HDC Get() const { return Dc.Get(); }
  TScreenImage Image() const {
    GdiFlush();
    const auto* first = static_cast<const uint32_t*>(Bits);
    TScreenImage image{Width, Height, {first, first + static_cast<size_t>(Width) * Height}};
    for (uint32_t& pixel : image.Pixels) pixel &= 0xFFFFFF;  // the fourth byte is not a colour
    return image;
  }

 private:
  int Width, Height;
  ui::TMemoryDcHandle Dc;
  ui::TBitmapHandle Bitmap;
  void* Bits = nullptr;
  std::optional<ui::TSelection> Selected;  // given back before the bitmap goes
};

// The 32 x 32 pixels at the top-left of a window as the screen shows them, or the icon drawn on
// the colour of that window's top-left pixel on the screen.
std::vector<uint32_t> IconPixels(HWND window, HICON icon) {
  constexpr int kSize = 32;
  RECT bounds{};
  GetWindowRect(window, &bounds);
  TScreenImage shown =
      CaptureScreen({bounds.left, bounds.top, bounds.left + kSize, bounds.top + kSize});
  if (!icon) return std::move(shown.Pixels);
  const TPixelCanvas canvas(kSize, kSize);
  const uint32_t corner = shown.At(0, 0);
  const ui::TBrushHandle background(
      CreateSolidBrush(RGB(corner >> 16 & 0xFF, corner >> 8 & 0xFF, corner & 0xFF)));
  RECT all{0, 0, kSize, kSize};
  FillRect(canvas.Get(), &all, background.Get());
  DrawIconEx(canvas.Get(), 0, 0, icon, kSize, kSize, 0, nullptr, DI_NORMAL);
  return canvas.Image().Pixels;
}

// Which system icon a message box's icon control shows: IDI_HAND, IDI_QUESTION, ... or nullptr
// while the screen shows none of them (the box not painted yet). System icons are shared handles
// on Windows; Wine loads them once per process, so there the picture on the screen is compared
// with each system icon and must look most like one of them.
LPCSTR ShownSystemIcon(HWND control, HICON shown) {
  static const LPCSTR kIcons[] = {IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK,
                                  IDI_APPLICATION};
  for (LPCSTR icon : kIcons)
    if (shown == LoadIconA(nullptr, icon)) return icon;
  const std::vector<uint32_t> onScreen = IconPixels(control, nullptr);
  LPCSTR best = nullptr;
  size_t bestDifferences = onScreen.size() / 10;  // a closer match than this, or none
  for (LPCSTR icon : kIcons) {
    const std::vector<uint32_t> drawn = IconPixels(control, LoadIconA(nullptr, icon));
    size_t differences = 0;
    for (size_t i = 0; i < drawn.size(); ++i) differences += drawn[i] != onScreen[i];
    if (differences < bestDifferences) {
      best = icon;
      bestDifferences = differences;
    }
  }
  return best;
}

// Whether a window and its visible descendants have painted everything they were asked to.
bool NothingLeftToPaint(HWND window) {
  if (GetUpdateRect(window, nullptr, FALSE)) return false;
  for (HWND child : Descendants(window))
    if (IsWindowVisible(child) && GetUpdateRect(child, nullptr, FALSE)) return false;
  return true;
}

// Waits until a window shows on the screen what it has painted. The program paints when its queue
// runs empty, and Wine hands what a thread has painted to the display when the thread runs out of
// messages, before it waits for the next one. So once a round trip finds nothing left to paint,
// the painting is done, and the round trips after it come back only after the thread has gone
// idle again, that is, after it has handed its painting to the display. A window that keeps
// painting (an animation) is given up on after a while, without an error.
void WaitUntilOnScreen(HWND window) {
  int roundTripsWithNothingToPaint = 0;
  WaitFor(
      window,
      [&] {
        roundTripsWithNothingToPaint =
            NothingLeftToPaint(window) ? roundTripsWithNothingToPaint + 1 : 0;
        return roundTripsWithNothingToPaint > 2;
      },
      milliseconds(5000));
}

void AppendChunk(std::string& png, const char* type, const std::string& data) {
  auto put32 = [&png](uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((value >> shift) & 0xFF);
  };
  put32(static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  png += body;
  put32(static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

std::string WindowText(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 10000, &length))
    throw EDriverError("the window did not answer WM_GETTEXTLENGTH");
  std::string text(length + 1, '\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                           SMTO_NORMAL, 10000, &copied))
    throw EDriverError("the window did not answer WM_GETTEXT");
  text.resize(copied);
  return text;
}

std::string ClassName(HWND window) {
  char name[256] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

TScreenImage CaptureScreen(const RECT& area) {
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return {};
  const TPixelCanvas canvas(width, height);
  const ui::TWindowDc screen(nullptr);
  if (!BitBlt(canvas.Get(), 0, 0, width, height, screen.Get(), area.left, area.top, SRCCOPY))
    throw EDriverError("cannot copy the screen");
  return canvas.Image();
}

std::vector<uint32_t> ScreenPixels(HWND window) {
  RECT bounds{};
  GetWindowRect(window, &bounds);
  return CaptureScreen(bounds).Pixels;
}

COLORREF ScreenPixel(POINT point) {
  const uint32_t pixel = CaptureScreen({point.x, point.y, point.x + 1, point.y + 1}).At(0, 0);
  return RGB(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF);
}

bool RoundTrip(HWND window, milliseconds timeout) {
  DWORD_PTR result = 0;
  return IsWindow(window) &&
         SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL,
                             static_cast<UINT>(std::max<int64_t>(timeout.count(), 1)), &result);
}

TProcess TProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& workingFolder) {
  std::string commandLine = QuoteArgument(program);
  for (const auto& argument : arguments) commandLine += " " + QuoteArgument(argument);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  TKernelHandle job(CreateJobObjectA(nullptr, nullptr));
  if (!job) throw EDriverError("cannot make a job (error " + std::to_string(GetLastError()) + ")");
  // Started held, so that it is in its job before it can start a process of its own.
  if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                      CREATE_SUSPENDED, nullptr,
                      workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &info))
    throw EDriverError("cannot start " + program + " (error " + std::to_string(GetLastError()) +
                       ")");
  const TKernelHandle thread(info.hThread);
  TProcess process(std::move(job), info.hProcess, info.dwProcessId);
  if (!AssignProcessToJobObject(process.Job.Get(), process.Handle()))
    throw EDriverError("cannot put " + program + " in a job (error " +
                       std::to_string(GetLastError()) + ")");
  ResumeThread(thread.Get());
  // Wait until the program reads its input, so that its first window can be looked for.
  WaitForInputIdle(process.Handle(), 10000);
  return process;
}

TProcess TProcess::Open(DWORD processId) {
  HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, processId);
  if (!process)
    throw EDriverError("cannot open process " + std::to_string(processId) + " (error " +
                       std::to_string(GetLastError()) + ")");
  return TProcess(TKernelHandle(), process, processId);
}

TProcess& TProcess::operator=(TProcess&& other) noexcept {
  if (this != &other) {
    if (Running()) Terminate();
    Job = std::move(other.Job);
    Process = std::move(other.Process);
    ProcessId = other.ProcessId;
  }
  return *this;
}

TProcess::~TProcess() {
  if (Running()) Terminate();
}

DWORD TProcess::ProcessesStarted() const {
  // Without a job of its own the call would read the driver's job instead.
  if (!Job) throw EDriverError("only a program the driver started has a job of its own");
  JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
  if (!QueryInformationJobObject(Job.Get(), JobObjectBasicAccountingInformation, &info, sizeof info,
                                 nullptr))
    throw EDriverError("cannot read the program's job");
  return info.TotalProcesses;
}

bool TProcess::Running() const {
  return Process && WaitForSingleObject(Process.Get(), 0) == WAIT_TIMEOUT;
}

void TProcess::Terminate(UINT exitCode) {
  TerminateProcess(Process.Get(), exitCode);
  WaitForSingleObject(Process.Get(), 5000);
}

std::vector<HWND> TProcess::TopLevelWindows() const {
  TFindWindow find{ProcessId, {}};
  EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&find));
  return find.Found;
}

HWND TProcess::WaitForWindow(const std::string& className, const std::string& caption,
                             milliseconds timeout) const {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        for (HWND window : TopLevelWindows()) {
          if (!className.empty() && ClassName(window) != className) continue;
          if (!caption.empty() && WindowText(window) != caption) continue;
          found = window;
          return true;
        }
        return !Running();
      },
      timeout);
  if (!found)
    throw EDriverError("no window of class '" + className + "' with caption '" + caption +
                       (Running() ? "' appeared" : "' appeared before the program ended"));
  WaitUntilOnScreen(found);
  return found;
}

TMessageBox TProcess::WaitForMessageBox(milliseconds timeout) const {
  HWND dialog = WaitForWindow("#32770", {}, timeout);
  TMessageBox box;
  box.Handle = dialog;
  box.Caption = WindowText(dialog);
  // The message is the static control that is not an icon; buttons carry the command ids.
  for (HWND child : Descendants(dialog)) {
    const std::string kind = ClassName(child);
    const LONG style = GetWindowLongA(child, GWL_STYLE);
    if (_stricmp(kind.c_str(), "Static") == 0) {
      if ((style & SS_TYPEMASK) == SS_ICON) {
        // The box may be found before it has painted itself: wait for its icon to show.
        const HICON shown = reinterpret_cast<HICON>(SendChecked(child, STM_GETICON, 0, 0));
        LPCSTR icon = nullptr;
        if (shown)
          WaitFor(
              dialog, [&] { return (icon = ShownSystemIcon(child, shown)) != nullptr; },
              milliseconds(5000));
        box.ErrorIcon = icon == IDI_HAND;
      } else if (box.Text.empty()) {
        box.Text = WindowText(child);
      }
    } else if (_stricmp(kind.c_str(), "Button") == 0 && IsWindowVisible(child)) {
      box.Buttons.push_back(GetDlgCtrlID(child));
    }
  }
  return box;
}

DWORD TProcess::WaitForExit(milliseconds timeout) const {
  if (WaitForSingleObject(Process.Get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
    throw EDriverError("the program did not end in time");
  DWORD code = 0;
  GetExitCodeProcess(Process.Get(), &code);
  return code;
}

std::vector<TControl> Controls(HWND window) {
  std::vector<TControl> controls;
  for (HWND child : Descendants(window)) controls.push_back(Describe(window, child));
  return controls;
}

TControl Control(HWND window, int id) {
  for (HWND child : Descendants(window))
    if (GetDlgCtrlID(child) == id) return Describe(window, child);
  throw EDriverError("no control with id " + std::to_string(id));
}

void Click(HWND window, int id) {
  const TControl button = Control(window, id);
  if (!button.Visible || !button.Enabled)
    throw EDriverError("control " + std::to_string(id) + " is hidden or disabled");
  // Posted, so that a handler that opens a modal box does not hold the driver.
  PostMessageA(button.Handle, BM_CLICK, 0, 0);
}

void Press(const TMessageBox& box, int buttonId) {
  HWND button = GetDlgItem(box.Handle, buttonId);
  if (!button) throw EDriverError("the message box has no button " + std::to_string(buttonId));
  PostMessageA(box.Handle, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
}

void Type(HWND window, int id, const std::string& text) {
  const TControl edit = Control(window, id);
  if (!edit.Visible || !edit.Enabled)
    throw EDriverError("control " + std::to_string(id) + " is hidden or disabled");
  for (unsigned char c : text) SendChecked(edit.Handle, WM_CHAR, c, 1);
}

void SetText(HWND window, int id, const std::string& text) {
  const TControl edit = Control(window, id);
  if (!edit.Visible || !edit.Enabled)
    throw EDriverError("control " + std::to_string(id) + " is hidden or disabled");
  SendChecked(edit.Handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

namespace {

// Mouse input goes through the system's input queue, as a real mouse's does, so that moves and
// button presses reach the program in the order they were made (a posted message would overtake
// the moves queued before it).
void SendMouseInput(POINT screen, DWORD flags) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = MulDiv(screen.x, 65535, width - 1);
  input.mi.dy = MulDiv(screen.y, 65535, height - 1);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags;
  if (SendInput(1, &input, sizeof input) != 1) throw EDriverError("the mouse input was refused");
}

bool CursorIsAt(POINT screen) {
  POINT cursor{};
  return GetCursorPos(&cursor) && cursor.x == screen.x && cursor.y == screen.y;
}

// Puts the cursor at a point of the screen and waits until it stays there. Under Wine the
// display's own pointer follows the system's cursor late: until it has, the system may take the
// cursor back to where the display's pointer still is (a program that asks for the cursor
// position a while after the last move gets the display's). A press made then would land there.
// Once the cursor has stayed at a point, the display's pointer is there too: a second press at
// the same point follows the first at once, as a user's double click does.
void PlaceCursor(POINT screen) {
  static POINT settledAt{-1, -1};
  if (settledAt.x == screen.x && settledAt.y == screen.y && CursorIsAt(screen)) return;
  constexpr int kSettledPolls = 10;  // 200 ms: longer than the system waits before it asks
  int settled = 0;
  const bool placed = WaitUntil([&] {
    if (CursorIsAt(screen)) return ++settled >= kSettledPolls;
    settled = 0;
    SendMouseInput(screen, 0);
    return false;
  });
  if (!placed) throw EDriverError("the cursor did not stay where the mouse put it");
  settledAt = screen;
}

void SendMouse(HWND control, POINT point, DWORD buttonFlags) {
  POINT screen = point;
  ClientToScreen(control, &screen);
  PlaceCursor(screen);
  if (!buttonFlags) return;
  // A press goes where a user's would: to the window on top at that point. Another program's
  // window may still cover the control for a moment (a console that is closing, say).
  if ((buttonFlags & MOUSEEVENTF_LEFTDOWN) && !WaitUntil([&] {
        HWND top = WindowFromPoint(screen);
        return top == control || IsChild(control, top);
      }))
    throw EDriverError("the control is covered by another window where it is to be pressed");
  SendMouseInput(screen, buttonFlags);
}

}  // namespace

void MoveMouse(HWND control, POINT point) { SendMouse(control, point, 0); }

void MouseDown(HWND control, POINT point) { SendMouse(control, point, MOUSEEVENTF_LEFTDOWN); }

void MouseUp(HWND control, POINT point) { SendMouse(control, point, MOUSEEVENTF_LEFTUP); }

void ClickAt(HWND control, POINT point) {
  MouseDown(control, point);
  MouseUp(control, point);
}

namespace {

// Keys go to the foreground window's focus: bring the window forward and wait until it is.
void BringForward(HWND window) {
  HWND top = GetAncestor(window, GA_ROOT);
  SetForegroundWindow(top);
  if (!WaitUntil([&] { return GetForegroundWindow() == top; }))
    throw EDriverError("the window did not come to the foreground for the keys");
}

}  // namespace

void PressKeys(HWND window, const std::vector<WORD>& virtualKeys) {
  BringForward(window);
  for (WORD key : virtualKeys) {
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
  }
}

void PressChord(HWND window, const std::vector<WORD>& virtualKeys) {
  BringForward(window);
  std::vector<INPUT> inputs;
  for (WORD key : virtualKeys) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    inputs.push_back(input);
  }
  for (auto key = virtualKeys.rbegin(); key != virtualKeys.rend(); ++key) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = *key;
    input.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(input);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

int FocusedControlId(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) || !info.hwndFocus)
    return 0;
  return info.hwndFocus == window ? 0 : GetDlgCtrlID(info.hwndFocus);
}

HWND MouseCapture(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndCapture;
}

std::vector<TTreeItem> TreeItems(HWND tree) {
  std::vector<TTreeItem> items;
  auto root = reinterpret_cast<HTREEITEM>(SendChecked(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  CollectTreeItems(tree, root, 0, items);
  return items;
}

TTreeItem TreeItem(HWND tree, const std::string& text) {
  for (const auto& item : TreeItems(tree))
    if (item.Text == text) return item;
  throw EDriverError("no tree item '" + text + "'");
}

void SelectTreeItem(HWND tree, HTREEITEM item) {
  if (!SendChecked(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)))
    throw EDriverError("cannot select the tree item");
}

RECT TreeItemLabelBounds(HWND tree, HTREEITEM item) {
  TRemoteBuffer remote(tree, sizeof(RECT));
  RECT bounds{};
  std::memcpy(&bounds, &item, sizeof item);  // the message takes the item in the rectangle
  remote.Write(0, &bounds, sizeof bounds);
  if (!SendChecked(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(remote.At(0))))
    throw EDriverError("the tree item is not visible");
  remote.Read(0, &bounds, sizeof bounds);
  return bounds;
}

namespace {

BOOL CALLBACK NoteChildPaint(HWND child, LPARAM found) {
  if (IsWindowVisible(child) && GetUpdateRect(child, nullptr, FALSE))
    *reinterpret_cast<bool*>(found) = true;
  return TRUE;
}

// Whether a visible window or one of its visible children still has a region to paint. A
// message round trip first, so that what the window was sent before has been handled.
bool PaintPending(HWND window) {
  DWORD_PTR ignored = 0;
  SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &ignored);
  bool pending = GetUpdateRect(window, nullptr, FALSE) != FALSE;
  EnumChildWindows(window, NoteChildPaint, reinterpret_cast<LPARAM>(&pending));
  return pending;
}

BOOL CALLBACK NoteWindowPaint(HWND window, LPARAM found) {
  if (IsWindowVisible(window) && PaintPending(window)) *reinterpret_cast<bool*>(found) = true;
  return TRUE;
}

// Waits until no visible window on the screen has anything left to paint (at most a few
// seconds: a window that never finishes painting is what the screenshot shows then).
void WaitForPainting() {
  for (int round = 0; round < 300; ++round) {
    bool pending = false;
    EnumWindows(NoteWindowPaint, reinterpret_cast<LPARAM>(&pending));
    if (!pending) return;
    Sleep(10);
  }
}

}  // namespace

void SaveScreenshot(const std::string& path) {
  // The picture of what the user sees once every window has painted, not of a page half drawn.
  WaitForPainting();
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  const TScreenImage image = CaptureScreen({0, 0, width, height});
  std::string raw;
  raw.reserve(static_cast<size_t>(height) * (width * 3 + 1));
  for (int y = 0; y < height; ++y) {
    raw += '\0';  // no filter
    for (int x = 0; x < width; ++x) {
      const uint32_t pixel = image.At(x, y);
      raw += static_cast<char>(pixel >> 16 & 0xFF);
      raw += static_cast<char>(pixel >> 8 & 0xFF);
      raw += static_cast<char>(pixel & 0xFF);
    }
  }

  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                6) != Z_OK)
    throw EDriverError("cannot compress the screenshot");
  packed.resize(packedSize);

  std::string header;
  for (uint32_t value : {static_cast<uint32_t>(width), static_cast<uint32_t>(height)})
    for (int shift = 24; shift >= 0; shift -= 8)
      header += static_cast<char>((value >> shift) & 0xFF);
  header +=
      std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
  std::string png = "\x89PNG\r\n\x1a\n";
  AppendChunk(png, "IHDR", header);
  AppendChunk(png, "IDAT", packed);
  AppendChunk(png, "IEND", {});

  std::unique_ptr<FILE, int (*)(FILE*)> file(fopen(path.c_str(), "wb"), fclose);
  if (!file || fwrite(png.data(), 1, png.size(), file.get()) != png.size())
    throw EDriverError("cannot write " + path);
}

}  // namespace vantro::e2e

namespace vantro::e2e {

struct TDebugOutput::TState {
  static constexpr DWORD kBufferSize = 4096;  // the process id, then the text and its NUL

  TKernelHandle BufferReady, DataReady, Stop, Mapping;
  const char* View = nullptr;
  std::thread Listener;
  mutable std::mutex Mutex;
  std::vector<std::pair<DWORD, std::string>> Received;

  void Listen() {
    const HANDLE waits[] = {DataReady.Get(), Stop.Get()};
    SetEvent(BufferReady.Get());
    while (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0) {
      DWORD writer = 0;
      std::memcpy(&writer, View, sizeof writer);
      std::string text(View + sizeof writer, strnlen(View + sizeof writer, kBufferSize - 4));
      {
        const std::lock_guard<std::mutex> lock(Mutex);
        Received.emplace_back(writer, std::move(text));
      }
      SetEvent(BufferReady.Get());
    }
  }
};

TDebugOutput::TDebugOutput() : State(std::make_unique<TState>()) {
  TState& s = *State;
  s.BufferReady.Reset(CreateEventA(nullptr, FALSE, FALSE, "DBWIN_BUFFER_READY"));
  const bool taken = GetLastError() == ERROR_ALREADY_EXISTS;
  s.DataReady.Reset(CreateEventA(nullptr, FALSE, FALSE, "DBWIN_DATA_READY"));
  s.Stop.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  s.Mapping.Reset(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                     TState::kBufferSize, "DBWIN_BUFFER"));
  if (!s.BufferReady || !s.DataReady || !s.Stop || !s.Mapping || taken)
    throw EDriverError("cannot set up the debug output buffer (another monitor may hold it)");
  s.View = static_cast<const char*>(MapViewOfFile(s.Mapping.Get(), FILE_MAP_READ, 0, 0, 0));
  if (!s.View) throw EDriverError("cannot map the debug output buffer");
  s.Listener = std::thread([&s] { s.Listen(); });
}

TDebugOutput::~TDebugOutput() {
  SetEvent(State->Stop.Get());
  State->Listener.join();
  UnmapViewOfFile(State->View);
}

std::vector<std::string> TDebugOutput::Lines(DWORD processId, const std::string& prefix) const {
  std::vector<std::string> lines;
  const std::lock_guard<std::mutex> lock(State->Mutex);
  for (const auto& [writer, text] : State->Received)
    if (writer == processId && text.rfind(prefix, 0) == 0)
      lines.push_back(text.substr(prefix.size()));
  return lines;
}

bool TDebugOutput::WaitForLine(DWORD processId, const std::string& prefix, const std::string& start,
                               milliseconds timeout) const {
  return WaitUntil(
      [&] {
        for (const std::string& line : Lines(processId, prefix))
          if (line.rfind(start, 0) == 0) return true;
        return false;
      },
      timeout);
}

}  // namespace vantro::e2e
