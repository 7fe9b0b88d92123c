// DLLs of the system folder, loaded from there only. Windows resolves a program's imports before
// its first instruction runs, and looks for an import that is not one of its known DLLs in the
// program's own folder first: a DLL planted beside Setup.exe, or in the temporary folder it runs
// from, would run with the program's rights. So our programs import known DLLs only, limit the
// search to the system folder first thing in their entry (LimitDllSearch), and load the others
// here, by name from the system folder, when first needed.
#pragma once

#include <windows.h>

#include <string>

#include "shared/Exceptions.h"
#include "shared/win32/Handles.h"
#include "shared/win32/LastError.h"

namespace vantro {

// Before anything loads a DLL: a DLL named without a path is looked for in the system folder
// only. Systems without SetDefaultDllDirectories at least drop the current folder from the
// search. Uses kernel32 alone and needs no C runtime, so that it can run before it.
inline void LimitDllSearch() {
  using TSetDefaultDllDirectories = BOOL(WINAPI*)(DWORD);
  const auto setDefault = reinterpret_cast<TSetDefaultDllDirectories>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories")));
  if (!setDefault || !setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) SetDllDirectoryA("");
}

// Loads a DLL of the system folder, named without a path, from that folder only: by the system's
// own search of it, or where the system has no such search by its full path there. Empty when it
// does not load; GetLastError says why.
inline TModule LoadSystemDll(const char* name) {
  if (HMODULE module = LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32))
    return TModule(module);
  if (GetLastError() != ERROR_INVALID_PARAMETER) return {};
  char folder[MAX_PATH];
  const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  const std::string path = std::string(folder, length) + "\\" + name;
  return TModule(LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

// A DLL of the system folder, loaded once and kept; its functions looked up by name. A DLL that
// does not load, or lacks a function, raises an Exception that names both, at each use.
class TSystemDll {
 public:
  explicit TSystemDll(const char* name)
      : Name(name), Module(LoadSystemDll(name)), LoadError(Module ? 0 : GetLastError()) {}

  // TFunction is the function's pointer type, decltype(&::TheFunction).
  template <typename TFunction>
  TFunction Function(const char* function) const {
    if (!Module)
      throw Exception("The system DLL " + Name + " cannot be loaded from the system folder: " +
                      SystemMessage(LoadError) + " (error " + std::to_string(LoadError) + ")");
    const FARPROC address = GetProcAddress(Module.Get(), function);
    if (!address) throw Exception("The system DLL " + Name + " has no function " + function + ".");
    return reinterpret_cast<TFunction>(reinterpret_cast<void*>(address));
  }

 private:
  std::string Name;
  TModule Module;
  DWORD LoadError;
};

// The functions of the system DLLs outside the known ones that the programs use: each DLL has one
// loader, and each function is looked up once, on its first call.
namespace sys {

inline const TSystemDll& VersionDll() {
  static const TSystemDll dll("version.dll");
  return dll;
}

inline const TSystemDll& ImageDll() {
  static const TSystemDll dll("msimg32.dll");
  return dll;
}

inline const TSystemDll& SpoolerDll() {
  static const TSystemDll dll("winspool.drv");
  return dll;
}

// version.dll: the version resource of a file (the installation run's file decision).
inline DWORD GetFileVersionInfoSizeA(LPCSTR file, LPDWORD handle) {
  static const auto function =
      VersionDll().Function<decltype(&::GetFileVersionInfoSizeA)>("GetFileVersionInfoSizeA");
  return function(file, handle);
}

inline BOOL GetFileVersionInfoA(LPCSTR file, DWORD handle, DWORD size, LPVOID data) {
  static const auto function =
      VersionDll().Function<decltype(&::GetFileVersionInfoA)>("GetFileVersionInfoA");
  return function(file, handle, size, data);
}

inline BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, PUINT length) {
  static const auto function = VersionDll().Function<decltype(&::VerQueryValueA)>("VerQueryValueA");
  return function(block, subBlock, buffer, length);
}

// msimg32.dll: pictures drawn with a transparent colour.
inline BOOL TransparentBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX,
                           int sourceY, int sourceWidth, int sourceHeight, UINT transparent) {
  static const auto function = ImageDll().Function<decltype(&::TransparentBlt)>("TransparentBlt");
  return function(target, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight,
                  transparent);
}

// winspool.drv: finding the printer a job goes to.
inline BOOL GetDefaultPrinterA(LPSTR buffer, LPDWORD size) {
  static const auto function =
      SpoolerDll().Function<decltype(&::GetDefaultPrinterA)>("GetDefaultPrinterA");
  return function(buffer, size);
}

inline BOOL EnumPrintersA(DWORD flags, LPSTR name, DWORD level, LPBYTE printers, DWORD size,
                          LPDWORD needed, LPDWORD returned) {
  static const auto function = SpoolerDll().Function<decltype(&::EnumPrintersA)>("EnumPrintersA");
  return function(flags, name, level, printers, size, needed, returned);
}

}  // namespace sys

}  // namespace vantro
