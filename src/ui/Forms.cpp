#include "ui/Forms.h"

#include <windowsx.h>

#include <algorithm>
#include <cctype>

#include "shared/DpiScale.h"
#include "shared/Exceptions.h"
#include "ui/StdCtrls.h"

namespace vantro::ui {

namespace {

HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

void RegisterFormClass(const std::string& name, WNDPROC procedure) {
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExA(Instance(), name.c_str(), &existing)) return;
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = Instance();
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = name.c_str();
  if (!RegisterClassExA(&windowClass)) throw Exception("Cannot register the window class " + name);
}

bool Usable(const TControl* control) {
  return control && control->Handle() && control->Visible() && control->Enabled();
}

// The character after the first single "&" of a caption, upper-cased; 0 when none.
char AcceleratorOf(const std::string& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] != '&')
      return static_cast<char>(std::toupper(static_cast<unsigned char>(caption[i + 1])));
    ++i;
  }
  return 0;
}

}  // namespace

int WindowDpi(HWND window) {
  // Per window where the system has it (per-monitor awareness), else the screen's one DPI.
  using TGetDpiForWindow = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = reinterpret_cast<TGetDpiForWindow>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
  if (getDpiForWindow && window)
    if (const UINT dpi = getDpiForWindow(window)) return static_cast<int>(dpi);
  TWindowDc screen(nullptr);
  const int dpi = GetDeviceCaps(screen.Get(), LOGPIXELSY);
  return dpi > 0 ? dpi : kDesignDpi;
}

// ---- TForm

TForm::TForm(const std::string& windowClass) {
  static const bool commonControls = [] {
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    return InitCommonControlsEx(&classes) != FALSE;
  }();
  (void)commonControls;
  RegisterFormClass(windowClass, FormProc);
  HWND window = CreateWindowExA(ExStyle(), windowClass.c_str(), "", Style(), 0, 0, 320, 240,
                                nullptr, nullptr, Instance(), this);
  if (!window) throw Exception("Cannot create the window " + windowClass);
  FPixelsPerInch = WindowDpi(window);
  FFont.SetPixelsPerInch(FPixelsPerInch);
  FFont.OnChange = [this] { FontChanged(); };
}

TForm::~TForm() {
  Application.ForgetForm(*this);
  OnDestroy = nullptr;  // the derived parts are gone already
  // Controls that outlive the form object (none should) must not call back into it.
  for (TControl* control : FControls) control->DestroyHandle();
  FHandle.Reset();
}

TForm* TForm::FromHandle(HWND window) {
  if (!window || reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC)) != FormProc)
    return nullptr;
  return reinterpret_cast<TForm*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

LRESULT CALLBACK TForm::FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->FHandle.Reset(window);
  }
  auto* self = reinterpret_cast<TForm*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!self) return DefWindowProcA(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    self->WindowDestroyed();
    return DefWindowProcA(window, message, wParam, lParam);
  }
  try {
    // A hook may remove itself or another: the chain is walked on a copy.
    const auto hooks = self->FWindowHooks;
    for (auto hook = hooks.rbegin(); hook != hooks.rend(); ++hook) {
      LRESULT result = 0;
      if ((*hook->second)(message, wParam, lParam, result)) return result;
    }
    return self->WindowProc(message, wParam, lParam);
  } catch (...) {
    Application.HandleException();
    return 0;
  }
}

LRESULT TForm::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = Handle();
  switch (message) {
    case WM_COMMAND:
      return ReflectCommand(wParam, lParam);
    case WM_NOTIFY:
      return ReflectNotify(lParam);
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
      return ReflectColor(message, wParam, lParam);
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT covers the whole area
    case WM_PAINT:
      Paint();
      return 0;
    case WM_PRINTCLIENT: {
      RECT client{};
      GetClientRect(window, &client);
      PaintBackground(reinterpret_cast<HDC>(wParam), client, nullptr);
      return 0;
    }
    case WM_ACTIVATE:
      Activated(LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam));
      return 0;
    case WM_MOUSEACTIVATE:
      if (FNoActivate) return MA_NOACTIVATE;
      break;
    case WM_SETFOCUS:
      if (TControl* control = FFocus.Active()) ::SetFocus(control->Handle());
      return 0;
    case WM_NEXTDLGCTL: {
      HWND next = lParam ? reinterpret_cast<HWND>(wParam)
                         : GetNextDlgTabItem(window, GetFocus(), wParam != 0);
      if (next) ::SetFocus(next);
      return 0;
    }
    case DM_GETDEFID:
      if (TButton* button = FFocus.DefaultButton()) return MAKELONG(button->Id(), DC_HASDEFID);
      return 0;
    case WM_MOUSEMOVE:
      Application.Hints().MouseMoved(window, lParam);
      break;
    case WM_MOUSELEAVE:
      Application.Hints().MouseLeftWindow();
      break;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT && Screen.Cursor() != TCursor::crDefault) {
        ::SetCursor(CursorHandle(Screen.Cursor()));
        return TRUE;
      }
      break;
    case WM_CLOSE:
      Close();
      return 0;
    case WM_DPICHANGED:
      SetPixelsPerInch(LOWORD(wParam), reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_DESTROY:
      if (OnDestroy) Application.Guard([this] { OnDestroy(*this); });
      if (Application.MainForm() == this && !Application.Terminated()) PostQuitMessage(0);
      return 0;
    default: {
      auto handler = FMessageHandlers.find(message);
      if (handler != FMessageHandlers.end()) {
        handler->second(wParam, lParam);
        return 0;
      }
    }
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void TForm::WindowDestroyed() {
  // The controls' windows went before, each letting go of its handle on its own.
  FHandle.Release();
}

DWORD TForm::Style() const {
  switch (FBorderStyle) {
    case TBorderStyle::bsDialog:
      return WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    case TBorderStyle::bsNone:
      return WS_POPUP | WS_CLIPCHILDREN;
    default:
      return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  }
}

DWORD TForm::ExStyle() const {
  DWORD style = WS_EX_CONTROLPARENT;
  if (FBorderStyle == TBorderStyle::bsDialog) style |= WS_EX_DLGMODALFRAME;
  if (FNoActivate) style |= WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW;
  return style;
}

void TForm::SetNoActivate(bool noActivate) {
  if (noActivate == FNoActivate) return;
  FNoActivate = noActivate;
  SetWindowLongA(Handle(), GWL_EXSTYLE, static_cast<LONG>(ExStyle()));
  SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TForm::SetBorderStyle(TBorderStyle style) {
  if (style == FBorderStyle) return;
  const int width = ClientWidth(), height = ClientHeight();
  FBorderStyle = style;
  const LONG visible = GetWindowLongA(Handle(), GWL_STYLE) & WS_VISIBLE;
  SetWindowLongA(Handle(), GWL_STYLE, static_cast<LONG>(Style()) | visible);
  SetWindowLongA(Handle(), GWL_EXSTYLE, static_cast<LONG>(ExStyle()));
  SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  SetClientSize(width, height);
}

std::string TForm::Caption() const {
  std::string text(static_cast<size_t>(GetWindowTextLengthA(Handle())) + 1, '\0');
  text.resize(
      static_cast<size_t>(GetWindowTextA(Handle(), text.data(), static_cast<int>(text.size()))));
  return text;
}

void TForm::SetCaption(const std::string& caption) { SetWindowTextA(Handle(), caption.c_str()); }

namespace {
RECT WindowBounds(HWND window) {
  RECT bounds{};
  GetWindowRect(window, &bounds);
  return bounds;
}
RECT ClientBounds(HWND window) {
  RECT bounds{};
  GetClientRect(window, &bounds);
  return bounds;
}
}  // namespace

int TForm::Left() const { return WindowBounds(Handle()).left; }
int TForm::Top() const { return WindowBounds(Handle()).top; }
int TForm::Width() const {
  const RECT r = WindowBounds(Handle());
  return r.right - r.left;
}
int TForm::Height() const {
  const RECT r = WindowBounds(Handle());
  return r.bottom - r.top;
}
int TForm::ClientWidth() const {
  return ScaleFromDpi(ClientBounds(Handle()).right, FPixelsPerInch);
}
int TForm::ClientHeight() const {
  return ScaleFromDpi(ClientBounds(Handle()).bottom, FPixelsPerInch);
}

void TForm::SetBounds(int left, int top, int width, int height) {
  MoveWindow(Handle(), left, top, width, height, TRUE);
  FPlaced = true;  // placed by the caller: no centring at the first show
}

void TForm::SetClientSize(int width, int height) {
  RECT bounds{0, 0, ScaleToDpi(width, FPixelsPerInch), ScaleToDpi(height, FPixelsPerInch)};
  AdjustWindowRectEx(&bounds, static_cast<DWORD>(GetWindowLongA(Handle(), GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongA(Handle(), GWL_EXSTYLE)));
  SetWindowPos(Handle(), nullptr, 0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetPixelsPerInch(int pixelsPerInch, const RECT* suggested) {
  if (pixelsPerInch <= 0) pixelsPerInch = kDesignDpi;
  const bool changed = pixelsPerInch != FPixelsPerInch;
  // The client size in 96-DPI units, to be placed again at the new DPI.
  const int width = ClientWidth(), height = ClientHeight();
  FPixelsPerInch = pixelsPerInch;
  if (changed) {
    FFont.SetPixelsPerInch(pixelsPerInch);
    for (TControl* control : FControls) control->DpiChanged();
  }
  if (suggested) {
    SetWindowPos(Handle(), nullptr, suggested->left, suggested->top,
                 suggested->right - suggested->left, suggested->bottom - suggested->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // The system's rectangle is for its own idea of the frame: the client area is ours.
    SetClientSize(width, height);
  } else if (changed) {
    SetClientSize(width, height);
  }
  if (changed) {
    if (OnDpiChanged) Application.Guard([this] { OnDpiChanged(*this); });
    Invalidate();
  }
}

void TForm::SetIcon(const TPicture& picture) {
  if (!picture.IconHandle()) return;
  FIcon.Reset(CopyIcon(picture.IconHandle()));
  SendMessageA(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(FIcon.Get()));
  SendMessageA(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(FIcon.Get()));
}

void TForm::SetColor(TColor color) {
  FColor = color;
  Invalidate();
}

void TForm::FontChanged() {
  for (TControl* control : FControls)
    if (control->ParentFont()) control->SetParentFont(true);
}

bool TForm::Visible() const {
  return Handle() && (GetWindowLongA(Handle(), GWL_STYLE) & WS_VISIBLE) != 0;
}

void TForm::PrepareShow() {
  if (!FPlaced && FPosition == TPosition::poScreenCenter)
    SetWindowPos(Handle(), nullptr, (Screen.Width() - Width()) / 2,
                 (Screen.Height() - Height()) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  FPlaced = true;
  if (OnShow) Application.Guard([this] { OnShow(*this); });
}

void TForm::Show() {
  if (!Handle() || Visible()) return;
  PrepareShow();
  ShowWindow(Handle(), SW_SHOW);
  UpdateWindow(Handle());
}

void TForm::ShowBehind(const TForm& front) {
  if (!Handle() || Visible()) return;
  PrepareShow();
  ShowWindow(Handle(), SW_SHOWNOACTIVATE);
  UpdateWindow(Handle());
  if (front.Handle() && front.Handle() != Handle())
    SetWindowPos(front.Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TForm::Hide() {
  if (Handle()) ShowWindow(Handle(), SW_HIDE);
}

void TForm::SetFocus() {
  if (!Handle()) return;
  SetForegroundWindow(Handle());
  SetActiveWindow(Handle());
}

void TForm::Close() {
  if (FModal) {
    if (FModalResult == mrNone) FModalResult = mrCancel;
    return;
  }
  if (Handle()) DestroyWindow(Handle());
}

TModalResult TForm::ShowModal() {
  // Every other enabled window of the program waits until the dialog is done.
  std::vector<HWND> disabled;
  HWND owner = GetActiveWindow();
  if (!TForm::FromHandle(owner) || owner == Handle()) owner = Application.MainWindow();
  for (TForm* form : Application.Forms())
    if (form != this && form->Handle() && IsWindowEnabled(form->Handle())) {
      disabled.push_back(form->Handle());
      EnableWindow(form->Handle(), FALSE);
    }
  if (owner && owner != Handle())
    SetWindowLongPtrA(Handle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
  FModal = true;
  FModalResult = mrNone;
  Show();
  SetFocus();
  Application.MessagePump().RunUntil([this] { return FModalResult != mrNone || !Handle(); });
  for (HWND window : disabled) EnableWindow(window, TRUE);
  if (owner) SetActiveWindow(owner);
  Hide();
  FModal = false;
  return FModalResult == mrNone ? mrCancel : FModalResult;
}

TControl* TForm::ActiveControl() const { return FFocus.Active(); }

void TForm::SetActiveControl(TControl* control) {
  FFocus.Remember(control);
  if (Usable(control) && GetActiveWindow() == Handle()) ::SetFocus(control->Handle());
  FFocus.UpdateDefaultFrame();
}

void TForm::Activated(bool active) {
  if (active) {
    FFocus.Restore(Handle());
    if (OnActivate) Application.Guard([this] { OnActivate(*this); });
  }
}

void TForm::SetTabOrder(std::initializer_list<TControl*> controls) {
  HWND after = HWND_TOP;
  auto place = [&after](TControl* control) {
    if (!control->Handle()) return;
    SetWindowPos(control->Handle(), after, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    after = control->Handle();
  };
  for (TControl* control : controls) place(control);
  for (TControl* control : FControls)
    if (!control->IsGraphic() &&
        std::find(controls.begin(), controls.end(), control) == controls.end())
      place(control);
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it)
    if ((*it)->IsGraphic()) place(*it);
}

void TForm::PlaceInZOrder(TControl& control) {
  // Windowed controls in tab order on top; graphic ones below them, later ones above earlier.
  HWND after = HWND_TOP;
  for (HWND child = GetWindow(Handle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    TControl* other = TControl::FromHandle(child);
    if (other && other != &control && !other->IsGraphic()) after = child;
  }
  SetWindowPos(control.Handle(), after, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void TForm::SetMessageHandler(UINT message, TMessageEvent handler) {
  FMessageHandlers[message] = std::move(handler);
}

int TForm::AddWindowHook(TWindowHook hook) {
  FWindowHooks.emplace_back(++FLastWindowHook, std::make_shared<TWindowHook>(std::move(hook)));
  return FLastWindowHook;
}

void TForm::RemoveWindowHook(int hook) {
  std::erase_if(FWindowHooks, [hook](const auto& entry) { return entry.first == hook; });
}

void TForm::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  if (Handle()) ::PostMessageA(Handle(), message, wParam, lParam);
}

void TForm::Invalidate() {
  if (Handle()) RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void TForm::Repaint() {
  if (Handle())
    RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

int TForm::AddControl(TControl& control, int id) {
  if (id == 0) {
    id = kFirstRunTimeId;
    while (FRunTimeIds.count(id)) ++id;
    if (id > kLastRunTimeId) throw Exception("Too many controls on the window");
    FRunTimeIds.insert(id);
  }
  FControls.push_back(&control);
  return id;
}

void TForm::RemoveControl(TControl& control) {
  FRunTimeIds.erase(control.Id());
  FControls.erase(std::remove(FControls.begin(), FControls.end(), &control), FControls.end());
  FFocus.Forget(control);
}

void TForm::PaintBackground(HDC dc, const RECT& area, const TControl* below) {
  TCanvas canvas(dc, FPixelsPerInch);
  canvas.Font = FFont;
  canvas.BrushColor = FColor;
  canvas.FillRect(area);
  if (OnPaint) OnPaint(*this, canvas);
  for (TControl* control : FControls) {
    if (control == below) break;
    RECT overlap{};
    const RECT bounds = control->PixelBounds();
    if (!control->IsGraphic() || !control->Visible() || !IntersectRect(&overlap, &area, &bounds))
      continue;
    POINT origin{};
    OffsetViewportOrgEx(dc, bounds.left, bounds.top, &origin);
    control->PaintContent(dc);
    SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
  }
}

void TForm::Paint() {
  // Composed off screen, so that the gradient and the labels on it never flicker.
  TPaintDc paint(Handle());
  const RECT area = paint.Area();
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return;
  TMemoryDcHandle memory(CreateCompatibleDC(paint.Get()));
  TBitmapHandle bitmap(CreateCompatibleBitmap(paint.Get(), width, height));
  TSelection selected(memory.Get(), bitmap.Get());
  SetViewportOrgEx(memory.Get(), -area.left, -area.top, nullptr);
  PaintBackground(memory.Get(), area, nullptr);
  BitBlt(paint.Get(), area.left, area.top, width, height, memory.Get(), area.left, area.top,
         SRCCOPY);
}

LRESULT TForm::ReflectCommand(WPARAM wParam, LPARAM lParam) {
  if (TControl* control = TControl::FromHandle(reinterpret_cast<HWND>(lParam));
      control && &control->Form() == this) {
    control->Command(HIWORD(wParam));
    return 0;
  }
  // The dialog manager's Escape and Enter when no control of that id exists.
  if (lParam == 0 && LOWORD(wParam) == IDCANCEL) {
    if (TButton* button = FFocus.CancelButton()) button->Click();
  } else if (lParam == 0 && LOWORD(wParam) == IDOK) {
    if (TButton* button = FFocus.DefaultButton()) button->Click();
  }
  return 0;
}

LRESULT TForm::ReflectNotify(LPARAM lParam) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  LRESULT result = 0;
  if (TControl* control = TControl::FromHandle(header->hwndFrom);
      control && &control->Form() == this && control->Notify(*header, result))
    return result;
  return DefWindowProcA(Handle(), WM_NOTIFY, 0, lParam);
}

LRESULT TForm::ReflectColor(UINT message, WPARAM wParam, LPARAM lParam) {
  if (TControl* control = TControl::FromHandle(reinterpret_cast<HWND>(lParam)))
    if (HBRUSH brush = control->ControlColor(reinterpret_cast<HDC>(wParam)))
      return reinterpret_cast<LRESULT>(brush);
  // Each kind keeps its own default: an editable edit the window colour, a static the face.
  return DefWindowProcA(Handle(), message, wParam, lParam);
}

// ---- TFocusTracker

TControl* TFocusTracker::Active() const { return Usable(FControl) ? FControl : nullptr; }

void TFocusTracker::Remember(TControl* control) { FControl = control; }

void TFocusTracker::Forget(const TControl& control) {
  if (FControl == &control) FControl = nullptr;
}

void TFocusTracker::Restore(HWND formWindow) const {
  HWND target =
      Usable(FControl) ? FControl->Handle() : GetNextDlgTabItem(formWindow, nullptr, FALSE);
  ::SetFocus(target ? target : formWindow);
}

TButton* TFocusTracker::DefaultButton() const {
  auto* focused = dynamic_cast<TButton*>(TControl::FromHandle(GetFocus()));
  if (focused && &focused->Form() == &FForm && Usable(focused)) return focused;
  for (TControl* control : FForm.Controls())
    if (auto* button = dynamic_cast<TButton*>(control);
        button && button->Default() && Usable(button))
      return button;
  return nullptr;
}

TButton* TFocusTracker::CancelButton() const {
  for (TControl* control : FForm.Controls())
    if (auto* button = dynamic_cast<TButton*>(control);
        button && button->Cancel() && Usable(button))
      return button;
  return nullptr;
}

void TFocusTracker::UpdateDefaultFrame() const {
  // The default button shows the thick frame; a focused button takes it over.
  TButton* current = DefaultButton();
  for (TControl* control : FForm.Controls())
    if (auto* button = dynamic_cast<TButton*>(control); button && button->Handle()) {
      const bool isDefault = button == current;
      const LONG style = GetWindowLongA(button->Handle(), GWL_STYLE);
      if (((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) != isDefault)
        SendMessageA(button->Handle(), BM_SETSTYLE,
                     (style & ~BS_TYPEMASK) | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), TRUE);
    }
}

// ---- TForm (keyboard)

bool TForm::HandleAccelerator(const MSG& message) {
  // A label's access key focuses its FocusControl. Without Alt only when the focused control
  // does not take characters itself.
  if (message.message == WM_CHAR) {
    HWND focus = GetFocus();
    if (focus &&
        (SendMessageA(focus, WM_GETDLGCODE, message.wParam, reinterpret_cast<LPARAM>(&message)) &
         (DLGC_WANTCHARS | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)))
      return false;
  }
  const char key = static_cast<char>(std::toupper(static_cast<int>(message.wParam & 0xFF)));
  for (TControl* control : FControls) {
    auto* label = dynamic_cast<TLabel*>(control);
    if (!label || !label->ShowAccelChar() || !Usable(label) || !label->FocusControl() ||
        !label->FocusControl()->CanFocus() || AcceleratorOf(label->Caption()) != key)
      continue;
    label->FocusControl()->SetFocus();
    return true;
  }
  return false;
}

// ---- TApplication

void TApplication::Adopt(std::unique_ptr<TForm> form) {
  TForm& adopted = *form;
  FForms.push_back(std::move(form));
  if (!FMainForm) FMainForm = &adopted;
  if (adopted.OnCreate) Guard([&adopted] { adopted.OnCreate(adopted); });
}

void TApplication::ForgetForm(TForm& form) {
  if (FMainForm == &form) FMainForm = nullptr;
  FHints.FormGone(form);
}

std::vector<TForm*> TApplication::Forms() const {
  std::vector<TForm*> forms;
  for (const auto& form : FForms) forms.push_back(form.get());
  return forms;
}

HWND TApplication::MainWindow() const { return FMainForm ? FMainForm->Handle() : nullptr; }

int TApplication::Run() {
  if (FMainForm && ShowMainForm && !Terminated()) FMainForm->Show();
  FPump.RunUntil([] { return false; });
  // Windows first, while every form object is whole (their OnDestroy may use each other).
  for (auto it = FForms.rbegin(); it != FForms.rend(); ++it)
    if ((*it)->Handle()) DestroyWindow((*it)->Handle());
  while (!FForms.empty()) FForms.pop_back();
  return FPump.ExitCode();
}

void TApplication::ProcessMessages() { FPump.RunWaiting(); }

void TApplication::Terminate(int exitCode) { PostQuitMessage(exitCode); }

void TApplication::HandleMessage(MSG& message) {
  if (PreTranslate(message)) return;
  TranslateMessage(&message);
  DispatchMessageA(&message);
}

bool TApplication::PreTranslate(MSG& message) {
  if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) {
    TControl* control = TControl::FromHandle(message.hwnd);
    if (control && control->OnKeyDown) {
      WORD key = static_cast<WORD>(message.wParam);
      Guard([&] { control->OnKeyDown(*control, key, KeyShift()); });
      if (key == 0) return true;
      message.wParam = key;
    }
  }
  HWND root = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
  TForm* form = TForm::FromHandle(root);
  if (!form) return false;
  if ((message.message == WM_CHAR || message.message == WM_SYSCHAR) &&
      form->HandleAccelerator(message))
    return true;
  return IsDialogMessageA(root, &message) != FALSE;
}

// ---- TMessagePump

bool TMessagePump::Take(MSG& message, bool wait) {
  if (FTerminated) return false;
  BOOL got = 0;
  if (wait) {
    got = GetMessageA(&message, nullptr, 0, 0);
  } else {
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) return false;
    got = message.message == WM_QUIT ? 0 : 1;
  }
  if (got > 0) return true;
  FTerminated = true;
  FExitCode = got == 0 ? static_cast<int>(message.wParam) : 1;
  return false;
}

void TMessagePump::RunUntil(const std::function<bool()>& done) {
  MSG message;
  while (!done() && Take(message, true)) FHandleMessage(message);
}

void TMessagePump::RunWaiting() {
  MSG message;
  while (Take(message, false)) FHandleMessage(message);
}

// ---- THintTracker

void THintTracker::MouseMoved(HWND window, LPARAM point) {
  TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
  TrackMouseEvent(&track);
  POINT screen{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
  ClientToScreen(window, &screen);
  MouseAt(screen);
}

void THintTracker::MouseLeftWindow() {
  // While a control holds the mouse every move reaches it; a leave notice then is stale.
  if (TControl::FromHandle(GetCapture())) return;
  POINT screen{};
  GetCursorPos(&screen);
  MouseAt(screen);
}

void THintTracker::MouseAt(POINT screen) {
  HWND window = WindowFromPoint(screen);
  TControl* control = nullptr;
  TForm* form = TForm::FromHandle(window);
  if (form) {
    POINT client = screen;
    ScreenToClient(window, &client);
    HWND child = ChildWindowFromPointEx(window, client, CWP_SKIPINVISIBLE);
    if (child && child != window) control = TControl::FromHandle(child);
  } else if ((control = TControl::FromHandle(window))) {
    form = &control->Form();
  }
  SetMouseControl(control, form);
}

void THintTracker::SetMouseControl(TControl* control, TForm* form) {
  if (control != FMouseControl) {
    TControl* previous = FMouseControl;
    FMouseControl = control;
    if (previous) previous->MouseLeft();
    // The leave handler may have moved on already (destroyed or replaced the control).
    if (control && FMouseControl == control) control->MouseEntered();
  }
  if (control && !control->Hint().empty())
    SetHint(control->Hint());
  else
    SetHint(form ? form->Hint() : std::string());
}

void THintTracker::SetHint(const std::string& hint) {
  if (hint == FHint) return;
  FHint = hint;
  if (FChanged) FChanged(FHint);
}

void THintTracker::HintChanged(TControl& control) {
  if (FMouseControl == &control) SetMouseControl(&control, &control.Form());
}

void THintTracker::ControlGone(const TControl& control) {
  if (FMouseControl == &control) FMouseControl = nullptr;
}

void THintTracker::FormGone(const TForm& form) {
  if (FMouseControl && &FMouseControl->Form() == &form) FMouseControl = nullptr;
}

int TApplication::MessageBox(const std::string& text, UINT flags) const {
  return MessageBox(text, FMainForm ? FMainForm->Caption() : FTitle, flags);
}

int TApplication::MessageBox(const std::string& text, const std::string& caption,
                             UINT flags) const {
  HWND owner = GetActiveWindow();
  if (!TForm::FromHandle(owner)) owner = MainWindow();
  return ::MessageBoxA(owner, text.c_str(), caption.c_str(), flags);
}

void TApplication::ShowException(const std::exception& error) const {
  if (dynamic_cast<const EAbort*>(&error)) return;
  std::string title = FTitle;
  if (title.empty()) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    title = path;
    title = title.substr(title.find_last_of("\\/") + 1);
    title = title.substr(0, title.find_last_of('.'));
  }
  HWND owner = GetActiveWindow();
  if (!TForm::FromHandle(owner)) owner = MainWindow();
  ::MessageBoxA(owner, error.what(), title.c_str(), MB_OK | MB_ICONERROR);
}

void TApplication::HandleException() const {
  try {
    throw;
  } catch (const std::exception& error) {
    ShowException(error);
  } catch (...) {
    ShowException(Exception("Unknown error"));
  }
}

// ---- TScreen

int TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }
int TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }

int TScreen::ColorDepth() const {
  TWindowDc screen(nullptr);
  return GetDeviceCaps(screen.Get(), BITSPIXEL) * GetDeviceCaps(screen.Get(), PLANES);
}

int TScreen::PixelsPerInch() const {
  TWindowDc screen(nullptr);
  return GetDeviceCaps(screen.Get(), LOGPIXELSY);
}

void TScreen::SetCursor(TCursor cursor) {
  FCursor = cursor;
  // At once: a long handler processes no messages that would ask for it.
  ::SetCursor(CursorHandle(cursor == TCursor::crDefault ? TCursor::crArrow : cursor));
}

THourGlass::THourGlass() : Saved(Screen.Cursor()) { Screen.SetCursor(TCursor::crHourGlass); }
THourGlass::~THourGlass() { Screen.SetCursor(Saved); }

}  // namespace vantro::ui
