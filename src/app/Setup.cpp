// Program entry of the setup engine. The self-extracting stub starts it with exactly one
// argument: the path of the setup package.
#include <windows.h>

#include <cstdlib>

namespace {

const char kNoPurposeCaption[] = "Bexlow Quarvell";
const char kNoPurposeText[] =
    "This executable is part of an installation program and serves no purpose on its own.\r"
    "It will be automatically deleted the next time you start your computer.";

bool CommandLineNamesPackage() {
  if (__argc != 2) return false;
  const DWORD attributes = GetFileAttributesA(__argv[1]);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

LRESULT CALLBACK SetupWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  // A wrong command line shows the fixed message and touches nothing else.
  if (!CommandLineNamesPackage()) {
    MessageBoxA(nullptr, kNoPurposeText, kNoPurposeCaption, MB_OK | MB_ICONERROR);
    return 0;
  }

  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = SetupWindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = "TFormSetup";
  RegisterClassA(&windowClass);

  RECT bounds{0, 0, 511, 302};
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  AdjustWindowRect(&bounds, style, FALSE);
  HWND window = CreateWindowA("TFormSetup", "Setup", style, CW_USEDEFAULT, CW_USEDEFAULT,
                              bounds.right - bounds.left, bounds.bottom - bounds.top, nullptr,
                              nullptr, instance, nullptr);
  if (!window) return EXIT_FAILURE;
  ShowWindow(window, showCommand);

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return static_cast<int>(message.wParam);
}
