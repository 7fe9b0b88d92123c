// The entry point of Setup.exe and UnVantro.exe, where the linker points the program's start: the
// DLL search is limited to the system folder before the C runtime starts, so that no DLL that the
// runtime, a static constructor or the program loads by name comes from the program's own folder
// or the current one. The runtime's own entry then starts the program's WinMain.
#include <windows.h>

#include "shared/win32/SystemDlls.h"

extern "C" int WinMainCRTStartup();

extern "C" int VantroEntry() {
  vantro::LimitDllSearch();
  return WinMainCRTStartup();
}
