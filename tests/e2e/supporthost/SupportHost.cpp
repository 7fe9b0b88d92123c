// Loads a support DLL and calls its AllowInstallation and GetSystemFolders guarded, with the
// product's default error box, from a window of its own that is active meanwhile (as the setup
// window is), so that an end-to-end test can read the box the user would see and what it owns.
// Exit code: 10 + 1 when the installation is allowed (else 10), plus 2 when the folder text
// matches the second argument; 1 when the DLL does not load, 3 when the window cannot be made.
#include <windows.h>

#include <string>

#include "model/win32/SupportDll.h"
#include "ui/Handles.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  if (__argc < 3) return 2;
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = "TFormSupportHost";
  if (!RegisterClassA(&windowClass)) return 3;
  vantro::ui::TWindowHandle window(CreateWindowExA(0, windowClass.lpszClassName, "Support host",
                                                   WS_OVERLAPPEDWINDOW, 40, 40, 320, 200, nullptr,
                                                   nullptr, instance, nullptr));
  if (!window) return 3;
  ShowWindow(window.Get(), SW_SHOW);
  UpdateWindow(window.Get());
  SetActiveWindow(window.Get());

  vantro::TSupportDll dll;
  if (!dll.Load(__argv[1])) return 1;
  int code = 10;
  if (dll.AllowInstallation(window.Get())) code += 1;
  if (dll.GetSystemFolders() == __argv[2]) code += 2;
  return code;
}
