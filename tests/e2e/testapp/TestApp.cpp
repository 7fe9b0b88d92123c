// A small window for the driver's own tests: buttons, an edit, a tree view and a message box.
#include <windows.h>
#include <commctrl.h>

#include "TestAppIds.h"

namespace {

HWND Answer, Echo, Edit;
int ExitCode = 7;  // closing the window; Quit ends with 42

HWND Child(HWND parent, const char* kind, const char* text, DWORD style, int x, int y, int w, int h,
           int id) {
  return CreateWindowExA(0, kind, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleA(nullptr), nullptr);
}

HTREEITEM Insert(HWND tree, HTREEITEM parent, const char* text) {
  TVINSERTSTRUCTA insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT;
  insert.item.pszText = const_cast<char*>(text);
  return reinterpret_cast<HTREEITEM>(
      SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

void SetStateImage(HWND tree, HTREEITEM item, int index) {
  // With check boxes the tree gives new items its own state; ours is set afterwards.
  TVITEMA change{};
  change.mask = TVIF_HANDLE | TVIF_STATE;
  change.hItem = item;
  change.stateMask = TVIS_STATEIMAGEMASK;
  change.state = INDEXTOSTATEIMAGEMASK(index);
  SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&change));
}

void FillTree(HWND tree) {
  HTREEITEM root = Insert(tree, TVI_ROOT, "Root");
  SetStateImage(tree, Insert(tree, root, "Child"), 2);
  SetStateImage(tree, Insert(tree, root, "Second child"), 1);
  SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      Child(window, "BUTTON", "&Ask", BS_PUSHBUTTON | WS_TABSTOP, 10, 10, 80, 24, ID_TEST_ASK);
      Answer = Child(window, "STATIC", "No answer yet", 0, 100, 14, 150, 16, ID_TEST_ANSWER);
      Edit = Child(window, "EDIT", "", WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 10, 44, 150, 22,
                   ID_TEST_EDIT);
      Echo = Child(window, "STATIC", "", 0, 170, 48, 150, 16, ID_TEST_ECHO);
      HWND tree = Child(window, WC_TREEVIEWA, "",
                        WS_BORDER | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | WS_TABSTOP,
                        10, 76, 200, 120, ID_TEST_TREE);
      // Check boxes are switched on after creation, so that the tree makes its state pictures
      // before the items arrive.
      SetWindowLongA(tree, GWL_STYLE, GetWindowLongA(tree, GWL_STYLE) | TVS_CHECKBOXES);
      FillTree(tree);
      HWND hidden =
          Child(window, "BUTTON", "Hidden", BS_PUSHBUTTON, 220, 76, 80, 24, ID_TEST_HIDDEN);
      ShowWindow(hidden, SW_HIDE);
      EnableWindow(hidden, FALSE);
      Child(window, "BUTTON", "&Quit", BS_PUSHBUTTON | WS_TABSTOP, 220, 172, 80, 24, ID_TEST_QUIT);
      return 0;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == ID_TEST_ASK) {
        const int answer =
            MessageBoxA(window, "Do you like it?", "Driver test", MB_YESNO | MB_ICONERROR);
        SetWindowTextA(Answer, answer == IDYES ? "Yes" : "No");
      } else if (LOWORD(wParam) == ID_TEST_EDIT && HIWORD(wParam) == EN_CHANGE) {
        char text[256];
        GetWindowTextA(Edit, text, sizeof text);
        SetWindowTextA(Echo, text);
      } else if (LOWORD(wParam) == ID_TEST_QUIT) {
        ExitCode = 42;
        DestroyWindow(window);
      }
      return 0;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(ExitCode);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TREEVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = "VantroTestApp";
  RegisterClassA(&windowClass);
  HWND window = CreateWindowA("VantroTestApp", "Driver test",
                              WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 40, 40, 340,
                              250, nullptr, nullptr, instance, nullptr);
  ShowWindow(window, show);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (IsDialogMessageA(window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return static_cast<int>(message.wParam);
}
