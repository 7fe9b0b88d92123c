// Loads a support DLL and calls its AllowInstallation and GetSystemFolders guarded, with the
// product's default error box, so that an end-to-end test can read the box the user would see.
// Exit code: 10 + 1 when the installation is allowed (else 10), plus 2 when the folder text
// matches the second argument; 1 when the DLL does not load.
#include <windows.h>

#include <string>

#include "model/win32/SupportDll.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  if (__argc < 3) return 2;
  vantro::TSupportDll dll;
  if (!dll.Load(__argv[1])) return 1;
  int code = 10;
  if (dll.AllowInstallation(nullptr)) code += 1;
  if (dll.GetSystemFolders() == __argv[2]) code += 2;
  return code;
}
