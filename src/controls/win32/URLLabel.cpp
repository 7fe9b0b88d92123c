#include "controls/win32/URLLabel.h"

#include <shellapi.h>
#include <windowsx.h>

#include "ui/Forms.h"

namespace vantro {

TURLLabel::TURLLabel(ui::TForm& form, int id) : ui::TLabel(form, id) {
  Font().SetColor(ui::clBlue);
  Font().SetStyle(ui::fsUnderline);
  Font().SetName("Courier New");
  SetCursor(ui::TCursor::crHandPoint);
  SetCaption("Click me!");
  URL = DefaultURL;
}

LRESULT TURLLabel::MouseButton(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = ui::TLabel::MouseButton(message, wParam, lParam);
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:  // a quick second press
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      Pressed = true;
      Font().SetColor(ColorClick);
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
      // The edges themselves count as inside.
      if (x < 0 || y < 0 || y > Height() || x > Width()) {
        Font().SetColor(ColorNormal);
      } else {
        if (Pressed) OpenURL();
        Font().SetColor(ColorMoveOver);
      }
      Pressed = false;
      break;
    }
  }
  return result;
}

void TURLLabel::MouseEntered() {
  ui::TLabel::MouseEntered();
  // Pressed, left and come back: the press still holds.
  Font().SetColor(Pressed ? ColorClick : ColorMoveOver);
}

void TURLLabel::MouseLeft() {
  ui::TLabel::MouseLeft();
  Font().SetColor(ColorNormal);
}

void TURLLabel::OpenURL() const {
  // What the shell makes of the address is its business; a failure shows nothing.
  const std::string address = URL.empty() ? Caption() : URL;
  ShellExecuteA(Form().Handle(), "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace vantro
