// Owning types for the Win32 handles the class library holds: one small type per handle kind,
// each closing its handle with the one function that kind needs. Move-only.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <utility>

namespace vantro::ui {

// Traits: the handle type, its empty value and how to release it.
template <typename Traits>
class TUniqueHandle {
 public:
  using THandle = typename Traits::THandle;

  TUniqueHandle() = default;
  explicit TUniqueHandle(THandle handle) : Value(handle) {}
  TUniqueHandle(TUniqueHandle&& other) noexcept : Value(other.Release()) {}
  TUniqueHandle& operator=(TUniqueHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  TUniqueHandle(const TUniqueHandle&) = delete;
  TUniqueHandle& operator=(const TUniqueHandle&) = delete;
  ~TUniqueHandle() { Reset(); }

  THandle Get() const { return Value; }
  explicit operator bool() const { return Value != THandle{}; }
  // Gives up ownership without closing.
  THandle Release() { return std::exchange(Value, THandle{}); }
  void Reset(THandle handle = THandle{}) {
    if (Value != THandle{}) Traits::Close(Value);
    Value = handle;
  }

 private:
  THandle Value{};
};

struct TWindowTraits {
  using THandle = HWND;
  static void Close(HWND handle) { DestroyWindow(handle); }
};
template <typename T>
struct TGdiObjectTraits {
  using THandle = T;
  static void Close(T handle) { DeleteObject(handle); }
};
struct TIconTraits {
  using THandle = HICON;
  static void Close(HICON handle) { DestroyIcon(handle); }
};
struct TImageListTraits {
  using THandle = HIMAGELIST;
  static void Close(HIMAGELIST handle) { ImageList_Destroy(handle); }
};
struct TModuleTraits {
  using THandle = HMODULE;
  static void Close(HMODULE handle) { FreeLibrary(handle); }
};
struct TMemoryDcTraits {
  using THandle = HDC;
  static void Close(HDC handle) { DeleteDC(handle); }
};
struct TFileTraits {
  using THandle = HANDLE;
  static void Close(HANDLE handle) { CloseHandle(handle); }
};

using TWindowHandle = TUniqueHandle<TWindowTraits>;
using TFontHandle = TUniqueHandle<TGdiObjectTraits<HFONT>>;
using TBrushHandle = TUniqueHandle<TGdiObjectTraits<HBRUSH>>;
using TBitmapHandle = TUniqueHandle<TGdiObjectTraits<HBITMAP>>;
using TIconHandle = TUniqueHandle<TIconTraits>;
using TImageListHandle = TUniqueHandle<TImageListTraits>;
using TModuleHandle = TUniqueHandle<TModuleTraits>;
using TMemoryDcHandle = TUniqueHandle<TMemoryDcTraits>;

// A file opened with CreateFileA; empty (not INVALID_HANDLE_VALUE) when the open failed.
class TFileHandle : public TUniqueHandle<TFileTraits> {
 public:
  TFileHandle() = default;
  explicit TFileHandle(HANDLE handle)
      : TUniqueHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
};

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
