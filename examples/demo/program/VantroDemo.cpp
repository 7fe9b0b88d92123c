// The demo package's program: a small window that says it is installed and names the document it
// was started with (the demo's file type opens .dmo files with it). It stands in for the product a
// real package installs, so it uses nothing but plain Win32 and stays a few kilobytes.
//
// Like a real product it keeps data of its own that no setup wrote: the last document it was
// started with, under kDataKey. The uninstaller starts it as the log command, with /uninstall,
// before it removes anything: it then removes that data and ends without a window.
#include <windows.h>

namespace {

constexpr int IdMessage = 100;
constexpr int IdDocument = 101;
constexpr int IdClose = 102;
constexpr char kDataKey[] = "Software\\Bexlow\\Vantro Demo Data";

// Remembers the document, as a program keeps its recent files.
void RememberDocument(const char* document) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kDataKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueExA(key, "Last document", 0, REG_SZ, reinterpret_cast<const BYTE*>(document),
                 static_cast<DWORD>(lstrlenA(document) + 1));
  RegCloseKey(key);
}

// Whether a double quote lies between first and end.
bool HasQuote(const char* first, const char* end) {
  for (; first < end; ++first)
    if (*first == '"') return true;
  return false;
}

HWND Child(HWND parent, const char* kind, const char* text, DWORD style, int x, int y, int w, int h,
           int id) {
  HWND child = CreateWindowExA(0, kind, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               GetModuleHandleA(nullptr), nullptr);
  SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
  return child;
}

// The command line after the program's own name, at most 260 characters, without the quotes
// around a single quoted argument (a document's path).
void Arguments(char* text) {
  const char* line = GetCommandLineA();
  if (*line == '"') {
    ++line;
    while (*line && *line != '"') ++line;
    if (*line) ++line;
  } else {
    while (*line && *line != ' ' && *line != '\t') ++line;
  }
  while (*line == ' ' || *line == '\t') ++line;
  int length = lstrlenA(line);
  if (length >= 2 && line[0] == '"' && line[length - 1] == '"' &&
      !HasQuote(line + 1, line + length - 1)) {
    ++line;
    length -= 2;
  }
  if (length > MAX_PATH) length = MAX_PATH;
  lstrcpynA(text, line, length + 1);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      Child(window, "STATIC", "Vantro Demo 1.0 is installed and running.", SS_LEFT, 16, 16, 360, 18,
            IdMessage);
      char arguments[MAX_PATH + 1];
      Arguments(arguments);
      char text[MAX_PATH + 32];
      wsprintfA(text, *arguments ? "Started with: %s" : "Started without a document.", arguments);
      RememberDocument(arguments);
      Child(window, "STATIC", text, SS_LEFT | SS_PATHELLIPSIS, 16, 42, 360, 18, IdDocument);
      Child(window, "BUTTON", "&Close", BS_DEFPUSHBUTTON | WS_TABSTOP, 296, 76, 80, 26, IdClose);
      return 0;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IdClose || LOWORD(wParam) == IDCANCEL) DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  char arguments[MAX_PATH + 1];
  Arguments(arguments);
  if (lstrcmpiA(arguments, "/uninstall") == 0) {
    RegDeleteTreeA(HKEY_CURRENT_USER, kDataKey);
    RegDeleteKeyA(HKEY_CURRENT_USER, kDataKey);
    return 0;
  }
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = "TFormVantroDemo";
  if (!RegisterClassA(&windowClass)) return 1;
  HWND window = CreateWindowExA(
      0, "TFormVantroDemo", "Vantro Demo", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
      CW_USEDEFAULT, CW_USEDEFAULT, 400, 150, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  ShowWindow(window, show);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (IsDialogMessageA(window, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}
