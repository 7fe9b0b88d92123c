// The link label on a real window: its start as a link, its colours through a press, and when a
// release opens its address through the shell (a batch file here, which leaves a mark).
#include <gtest/gtest.h>

#include <fstream>

#include "controls/win32/URLLabel.h"
#include "package/win32/FileOps.h"
#include "support/ScratchFiles.h"
#include "ui/Forms.h"

namespace vantro {
namespace {

using vantro::test::ReadAll;

class TLinkForm : public ui::TForm {
 public:
  TLinkForm() : ui::TForm("TURLLabelTestForm") {
    Link.SetBounds(10, 10, 0, 0);
    Link.SetCaption("Quill");
  }
  TURLLabel Link{*this};
};

TEST(URLLabel, StartsAsAnUnderlinedBlueLinkWithAHandCursor) {
  TLinkForm form;
  TURLLabel fresh(form);
  EXPECT_EQ(fresh.Caption(), "Click me!");
  EXPECT_EQ(fresh.URL, TURLLabel::DefaultURL);
  EXPECT_EQ(fresh.Font().Color(), ui::clBlue);
  EXPECT_EQ(fresh.Font().Style(), ui::TFontStyles(ui::fsUnderline));
  EXPECT_EQ(fresh.Font().Name(), "Courier New");
  EXPECT_EQ(fresh.Cursor(), ui::TCursor::crHandPoint);
  EXPECT_EQ(fresh.ColorNormal, 0xFF0000u);
  EXPECT_EQ(fresh.ColorMoveOver, 0xFF0000u);
  EXPECT_EQ(fresh.ColorClick, 0x0000FFu);
}

TEST(URLLabel, AReleaseOnTheLabelOpensItsAddressAndOneOutsideDoesNot) {
  const std::string folder = DetermineTempFolder();
  const std::string mark = folder + "url-label-opened.txt";
  const std::string batch = folder + "url-label-open.bat";
  DeleteFileA(mark.c_str());
  std::ofstream(batch, std::ios::binary) << "@echo opened>> \"" << mark << "\"\r\n";

  TLinkForm form;
  TURLLabel& link = form.Link;
  link.URL = batch;
  link.ColorNormal = ui::clBlack;
  link.ColorMoveOver = 0x00FF00;
  const int w = link.Width(), h = link.Height();
  auto press = [&](UINT message = WM_LBUTTONDOWN) {
    SendMessageA(link.Handle(), message, MK_LBUTTON, MAKELPARAM(1, 1));
    EXPECT_EQ(link.Font().Color(), link.ColorClick);
  };
  auto release = [&](int x, int y) {
    SendMessageA(link.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  };

  // Outside by one pixel on any side: the normal colour, nothing opened.
  const POINT outside[] = {{w + 1, 0}, {0, h + 1}, {-1, 0}, {0, -1}};
  for (const POINT& point : outside) {
    press();
    release(point.x, point.y);
    EXPECT_EQ(link.Font().Color(), link.ColorNormal) << point.x << "," << point.y;
  }
  // The second press of a quick pair arrives as a double click: a press all the same.
  press(WM_LBUTTONDBLCLK);
  release(w + 1, 0);
  EXPECT_EQ(link.Font().Color(), link.ColorNormal);
  // A release without a press opens nothing either.
  release(1, 1);
  // Each opening adds a line to the mark; wait for the batch file to have run.
  auto openings = [&](size_t expected) {
    for (int i = 0; i < 200 && ReadAll(mark).size() < expected * 8; ++i) Sleep(50);
    Sleep(300);  // one too many would show now
    return ReadAll(mark).size() / 8;
  };
  EXPECT_EQ(openings(0), 0u);
  // Exactly on the right and bottom edge counts as inside.
  press();
  release(w, h);
  EXPECT_EQ(link.Font().Color(), link.ColorMoveOver);
  EXPECT_EQ(openings(1), 1u);
  // Without an address the caption itself is opened.
  link.URL.clear();
  link.SetCaption(batch);
  press();
  release(1, 1);
  EXPECT_EQ(openings(2), 2u);
  DeleteFileA(mark.c_str());
  DeleteFileA(batch.c_str());
}

}  // namespace
}  // namespace vantro
