// The class library at other DPIs: bounds given in 96-DPI units land on the window's pixels by
// the scaling rule, fonts are made at the DPI, labels measured at the DPI still hold their
// text, and a DPI change (as the system sends it on crossing to another screen) moves the
// form and lays it out again.
#include <gtest/gtest.h>

#include <string>

#include "shared/DpiScale.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

using namespace vantro;
using namespace vantro::ui;

namespace {

RECT PlacedBounds(const TControl& control) {
  RECT bounds{};
  GetWindowRect(control.Handle(), &bounds);
  MapWindowPoints(HWND_DESKTOP, control.Form().Handle(), reinterpret_cast<POINT*>(&bounds), 2);
  return bounds;
}

RECT Scaled(const RECT& design, int dpi) {
  return {ScaleToDpi(design.left, dpi), ScaleToDpi(design.top, dpi), ScaleToDpi(design.right, dpi),
          ScaleToDpi(design.bottom, dpi)};
}

int MadeFontHeight(HFONT font) {
  LOGFONTA description{};
  GetObjectA(font, sizeof description, &description);
  return description.lfHeight;
}

int TextWidthAt(const TFont& font, const std::string& text) { return TextExtent(font, text).cx; }

void ExpectRect(const RECT& actual, const RECT& expected, const std::string& what) {
  EXPECT_EQ(actual.left, expected.left) << what;
  EXPECT_EQ(actual.top, expected.top) << what;
  EXPECT_EQ(actual.right, expected.right) << what;
  EXPECT_EQ(actual.bottom, expected.bottom) << what;
}

// A form laid out as a page is: a header label, a button row whose buttons meet, a check box.
struct TLaidOutForm {
  TForm Form{"TUiScalingForm"};
  TLabel Header{Form};
  TButton Back{Form};
  TButton Next{Form};
  TCheckBox Choice{Form};
  TButton OwnFont{Form};

  TLaidOutForm() {
    Form.SetClientSize(511, 302);
    Header.SetBounds(7, 7, 0, 0);
    Header.SetCaption("Setup of a product with a rather long name");
    Back.SetBounds(271, 271, 75, 25);
    Next.SetBounds(346, 271, 75, 25);
    Choice.SetBounds(7, 200, 133, 17);
    OwnFont.Font().SetHeight(-13);
    OwnFont.SetBounds(7, 240, 75, 25);
  }

  void Expect(int dpi) {
    const std::string at = " at " + std::to_string(dpi);
    EXPECT_EQ(Form.PixelsPerInch(), dpi);
    RECT client{};
    GetClientRect(Form.Handle(), &client);
    EXPECT_EQ(client.right, ScaleToDpi(511, dpi)) << at;
    EXPECT_EQ(client.bottom, ScaleToDpi(302, dpi)) << at;
    EXPECT_EQ(Form.ClientWidth(), 511) << at;
    EXPECT_EQ(Form.ClientHeight(), 302) << at;
    ExpectRect(PlacedBounds(Back), Scaled({271, 271, 346, 296}, dpi), "Back" + at);
    ExpectRect(PlacedBounds(Next), Scaled({346, 271, 421, 296}, dpi), "Next" + at);
    ExpectRect(PlacedBounds(Choice), Scaled({7, 200, 140, 217}, dpi), "Choice" + at);
    EXPECT_EQ(PlacedBounds(Back).right, PlacedBounds(Next).left) << at;
    // Read back in the units they were given in.
    EXPECT_EQ(Next.Left(), 346) << at;
    EXPECT_EQ(Next.Width(), 75) << at;
    ExpectRect(Next.PixelBounds(), PlacedBounds(Next), "Next's pixel bounds" + at);

    EXPECT_EQ(MadeFontHeight(Form.Font().Handle()), ScaleToDpi(-11, dpi)) << at;
    EXPECT_EQ(
        MadeFontHeight(reinterpret_cast<HFONT>(SendMessageA(Back.Handle(), WM_GETFONT, 0, 0))),
        ScaleToDpi(-11, dpi))
        << at;
    EXPECT_TRUE(Back.ParentFont()) << at;
    EXPECT_FALSE(OwnFont.ParentFont()) << at;
    EXPECT_EQ(OwnFont.Font().Height(), -13) << at;
    EXPECT_EQ(MadeFontHeight(OwnFont.Font().Handle()), ScaleToDpi(-13, dpi)) << at;

    // The label was measured at the DPI: its window holds the text drawn there.
    EXPECT_EQ(Header.Left(), 7) << at;
    EXPECT_GE(Header.PixelWidth(), TextWidthAt(Header.Font(), Header.Caption())) << at;
    EXPECT_EQ(Header.Width(),
              ScaleSpanFromDpiUp(7, TextWidthAt(Header.Font(), Header.Caption()), dpi))
        << at;
    EXPECT_GE(PlacedBounds(Header).right - PlacedBounds(Header).left,
              TextWidthAt(Header.Font(), Header.Caption()))
        << at;
  }
};

TEST(UiScaling, BoundsFontsAndLabelsFollowTheFormsDpi) {
  for (int dpi : {96, 120, 144, 192}) {
    TLaidOutForm laidOut;
    laidOut.Form.SetPixelsPerInch(dpi);
    laidOut.Expect(dpi);
    // Bounds and fonts set at the DPI land the same as those placed again.
    TButton later(laidOut.Form);
    later.SetBounds(13, 17, 57, 23);
    ExpectRect(PlacedBounds(later), Scaled({13, 17, 70, 40}, dpi),
               "a control made at " + std::to_string(dpi));
  }
}

TEST(UiScaling, AtDesignDpiEveryBoundIsTheOneGiven) {
  TLaidOutForm laidOut;
  laidOut.Form.SetPixelsPerInch(96);
  TLabel label(laidOut.Form);
  label.SetBounds(7, 70, 0, 0);
  label.SetCaption("Setup of a product");
  EXPECT_EQ(label.Width(), label.PixelWidth());
  EXPECT_EQ(label.Height(), label.PixelHeight());
  EXPECT_EQ(label.Width(), TextWidthAt(label.Font(), "Setup of a product"));
}

TEST(UiScaling, ADpiChangeMovesTheFormToTheSuggestedRectangleAndLaysItOutAgain) {
  TLaidOutForm laidOut;
  laidOut.Form.SetPixelsPerInch(96);
  int changes = 0;
  laidOut.Form.OnDpiChanged = [&](TObject&) { ++changes; };
  for (int dpi : {144, 120, 192, 96}) {
    const int before = changes;
    RECT suggested{40, 30, 40 + ScaleToDpi(520, dpi), 30 + ScaleToDpi(340, dpi)};
    SendMessageA(laidOut.Form.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(changes, before + 1) << dpi;
    EXPECT_EQ(laidOut.Form.Left(), 40) << dpi;
    EXPECT_EQ(laidOut.Form.Top(), 30) << dpi;
    laidOut.Expect(dpi);
  }
  // The same DPI again only moves the form.
  RECT moved{60, 50, 600, 400};
  SendMessageA(laidOut.Form.Handle(), WM_DPICHANGED, MAKEWPARAM(96, 96),
               reinterpret_cast<LPARAM>(&moved));
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(laidOut.Form.Left(), 60);
  laidOut.Expect(96);
}

}  // namespace
