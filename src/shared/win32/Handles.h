// One small owning type per Win32 handle kind: the handle is closed when its owner goes, so no
// function body closes one by hand.
#pragma once

#include <windows.h>

#include <utility>

namespace vantro {

// Owns a value of type THandle; TTraits gives the empty value and how to close it.
template <typename THandle, typename TTraits>
class TUniqueHandle {
 public:
  TUniqueHandle() = default;
  explicit TUniqueHandle(THandle handle) : Handle(handle) {}
  TUniqueHandle(TUniqueHandle&& other) noexcept : Handle(other.Release()) {}
  TUniqueHandle& operator=(TUniqueHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  TUniqueHandle(const TUniqueHandle&) = delete;
  TUniqueHandle& operator=(const TUniqueHandle&) = delete;
  ~TUniqueHandle() { Reset(); }

  THandle Get() const { return Handle; }
  explicit operator bool() const { return Handle != TTraits::Empty(); }
  // For calls that hand out a new handle through a pointer; the old one is closed first.
  THandle* Receive() {
    Reset();
    return &Handle;
  }
  THandle Release() { return std::exchange(Handle, TTraits::Empty()); }
  void Reset(THandle handle = TTraits::Empty()) {
    if (Handle != TTraits::Empty()) TTraits::Close(Handle);
    Handle = handle;
  }

 private:
  THandle Handle = TTraits::Empty();
};

struct TFileHandleTraits {
  static HANDLE Empty() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE handle) { CloseHandle(handle); }
};
// A file opened with CreateFileA (empty: INVALID_HANDLE_VALUE).
using TFileHandle = TUniqueHandle<HANDLE, TFileHandleTraits>;

struct TFindHandleTraits {
  static HANDLE Empty() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE handle) { FindClose(handle); }
};
// A search begun with FindFirstFileA (empty: INVALID_HANDLE_VALUE).
using TFindHandle = TUniqueHandle<HANDLE, TFindHandleTraits>;

struct TKernelHandleTraits {
  static HANDLE Empty() { return nullptr; }
  static void Close(HANDLE handle) { CloseHandle(handle); }
};
// A kernel object whose empty value is null (a process token, an event).
using TKernelHandle = TUniqueHandle<HANDLE, TKernelHandleTraits>;

struct TRegistryKeyTraits {
  static HKEY Empty() { return nullptr; }
  static void Close(HKEY key) { RegCloseKey(key); }
};
using TRegistryKey = TUniqueHandle<HKEY, TRegistryKeyTraits>;

struct TModuleTraits {
  static HMODULE Empty() { return nullptr; }
  static void Close(HMODULE module) { FreeLibrary(module); }
};
// A module loaded with LoadLibraryA.
using TModule = TUniqueHandle<HMODULE, TModuleTraits>;

}  // namespace vantro
