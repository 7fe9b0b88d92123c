#include "ui/ExtCtrls.h"

#include <commctrl.h>

#include <algorithm>

#include "shared/Exceptions.h"
#include "shared/win32/SystemDlls.h"
#include "ui/Forms.h"

namespace vantro::ui {

// ---- TImage

TImage::TImage(TForm& form, int id) : TControl(form, id) {
  CreateHandle("Static", WS_VISIBLE | SS_NOTIFY | SS_NOPREFIX);
}

void TImage::LoadFromFile(const std::string& path) {
  TPicture loaded;
  loaded.LoadFromFile(path, PixelsPerInch());
  FPicture.Assign(loaded);
  FPath = path;
  PictureChanged();
}

void TImage::SetPicture(const TPicture& picture) {
  FPicture.Assign(picture);
  FPath.clear();
  PictureChanged();
}

void TImage::DpiChanged() {
  TControl::DpiChanged();
  if (FPath.empty()) return;
  // A file gone since keeps the picture as it is.
  TPicture loaded;
  try {
    loaded.LoadFromFile(FPath, PixelsPerInch());
  } catch (const Exception&) {
    return;
  }
  FPicture.Assign(loaded);
  PictureChanged();
}

void TImage::PictureChanged() {
  // The picture is in pixels: at another DPI its size in 96-DPI units holds it.
  if (FAutoSize && !FPicture.Empty()) SetMeasuredSize(FPicture.Width(), FPicture.Height());
  Invalidate();
}

void TImage::SetTransparent(bool transparent) {
  FTransparent = transparent;
  Invalidate();
}

void TImage::SetAutoSize(bool autoSize) {
  FAutoSize = autoSize;
  PictureChanged();
}

void TImage::PaintContent(HDC dc) { FPicture.Draw(dc, 0, 0, FTransparent); }

// ---- TGauge

namespace {

// The colours of a progress bar apply only without a visual style. The theme library is
// loaded when there, so that the program imports nothing beyond the common DLLs. A blank names
// no theme class: empty texts would do on Windows, but Wine cannot store an empty name and keeps
// the visual style.
void UseClassicLook(HWND window) {
  static TModuleHandle theme(LoadSystemDll("uxtheme.dll"));
  if (!theme) return;
  using TSetWindowTheme = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
  auto setWindowTheme = reinterpret_cast<TSetWindowTheme>(
      reinterpret_cast<void (*)()>(GetProcAddress(theme.Get(), "SetWindowTheme")));
  if (setWindowTheme) setWindowTheme(window, L" ", L" ");
}

}  // namespace

TGauge::TGauge(TForm& form, int id) : TControl(form, id) {
  CreateHandle(PROGRESS_CLASSA, WS_VISIBLE | PBS_SMOOTH);
  UseClassicLook(Handle());
  ApplyRange();
  SetForeColor(FForeColor);
  SetBackColor(FBackColor);
}

void TGauge::ApplyRange() {
  SendMessageA(Handle(), PBM_SETRANGE32, static_cast<WPARAM>(FMin), static_cast<LPARAM>(FMax));
  SendMessageA(Handle(), PBM_SETPOS,
               static_cast<WPARAM>(std::clamp(FProgress, FMin, std::max(FMin, FMax))), 0);
}

void TGauge::SetMinValue(int value) {
  FMin = value;
  ApplyRange();
}

void TGauge::SetMaxValue(int value) {
  FMax = value;
  ApplyRange();
}

void TGauge::SetProgress(int value) {
  FProgress = std::clamp(value, FMin, std::max(FMin, FMax));
  // The range is the control's already; setting it again would repaint the bar once more.
  SendMessageA(Handle(), PBM_SETPOS, static_cast<WPARAM>(FProgress), 0);
}

void TGauge::SetForeColor(TColor color) {
  FForeColor = color;
  SendMessageA(Handle(), PBM_SETBARCOLOR, 0, static_cast<LPARAM>(ColorToRGB(color)));
}

void TGauge::SetBackColor(TColor color) {
  FBackColor = color;
  SendMessageA(Handle(), PBM_SETBKCOLOR, 0, static_cast<LPARAM>(ColorToRGB(color)));
}

}  // namespace vantro::ui
