// Owning types for the Win32 handles the class library holds, on the shared owning handle: one
// small type per handle kind, each closing its handle with the one function that kind needs.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "shared/win32/Handles.h"

namespace vantro::ui {

// Handles that are empty when null, closed by the one function of their kind.
template <typename T, auto CloseFunction>
struct TNullHandleTraits {
  static T Empty() { return T{}; }
  static void Close(T handle) { CloseFunction(handle); }
};

template <typename T, auto CloseFunction>
using TNullHandle = TUniqueHandle<T, TNullHandleTraits<T, CloseFunction>>;

using TWindowHandle = TNullHandle<HWND, DestroyWindow>;
using TFontHandle = TNullHandle<HFONT, DeleteObject>;
using TBrushHandle = TNullHandle<HBRUSH, DeleteObject>;
using TBitmapHandle = TNullHandle<HBITMAP, DeleteObject>;
using TIconHandle = TNullHandle<HICON, DestroyIcon>;
using TImageListHandle = TNullHandle<HIMAGELIST, ImageList_Destroy>;
using TMemoryDcHandle = TNullHandle<HDC, DeleteDC>;
using TModuleHandle = TModule;

// A device context borrowed from a window with GetDC, given back on destruction.
class TWindowDc {
 public:
  explicit TWindowDc(HWND window) : Window(window), Dc(GetDC(window)) {}
  TWindowDc(const TWindowDc&) = delete;
  TWindowDc& operator=(const TWindowDc&) = delete;
  ~TWindowDc() {
    if (Dc) ReleaseDC(Window, Dc);
  }
  HDC Get() const { return Dc; }

 private:
  HWND Window;
  HDC Dc;
};

// BeginPaint and EndPaint around a paint message: the context and the area to paint.
class TPaintDc {
 public:
  explicit TPaintDc(HWND window) : Window(window), Dc(BeginPaint(window, &Info)) {}
  TPaintDc(const TPaintDc&) = delete;
  TPaintDc& operator=(const TPaintDc&) = delete;
  ~TPaintDc() { EndPaint(Window, &Info); }
  HDC Get() const { return Dc; }
  const RECT& Area() const { return Info.rcPaint; }

 private:
  HWND Window;
  PAINTSTRUCT Info{};
  HDC Dc;
};

// An object selected into a device context for the scope, the previous one restored after.
class TSelection {
 public:
  TSelection(HDC dc, HGDIOBJ object) : Dc(dc), Previous(SelectObject(dc, object)) {}
  TSelection(const TSelection&) = delete;
  TSelection& operator=(const TSelection&) = delete;
  ~TSelection() { SelectObject(Dc, Previous); }

 private:
  HDC Dc;
  HGDIOBJ Previous;
};

}  // namespace vantro::ui
