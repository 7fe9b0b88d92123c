// A label that behaves like a web link: underlined and coloured, with a hand cursor, changing
// colour while the mouse is over it or pressed on it, and opening its web address with the
// system's default handler when it is clicked.
#pragma once

#include <string>

#include "ui/StdCtrls.h"

namespace vantro {

class TURLLabel : public ui::TLabel {
 public:
  explicit TURLLabel(ui::TForm& form, int id = 0);

  // Text colours: where the mouse is elsewhere, while it is over the label, and while a button
  // is held down on it.
  ui::TColor ColorNormal = ui::clBlue;
  ui::TColor ColorMoveOver = ui::clBlue;
  ui::TColor ColorClick = ui::clRed;
  // The address to open; when empty, the caption itself is opened.
  std::string URL;

  static constexpr char DefaultURL[] = "https://example.com/";

 protected:
  LRESULT MouseButton(UINT message, WPARAM wParam, LPARAM lParam) override;
  void MouseEntered() override;
  void MouseLeft() override;

 private:
  void OpenURL() const;
  bool Pressed = false;
};

}  // namespace vantro
