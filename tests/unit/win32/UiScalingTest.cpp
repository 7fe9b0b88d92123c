// The class library at other DPIs: bounds given in 96-DPI units land on the window's pixels by
// the scaling rule, fonts are made at the DPI, labels measured at the DPI still hold their
// text, and a DPI change (as the system sends it on crossing to another screen) moves the
// form and lays it out again.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "shared/DpiScale.h"
#include "ui/ExtCtrls.h"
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

// An icon file holding one square image of one colour per size.
std::string IconFile(const std::vector<std::pair<int, COLORREF>>& images) {
  std::string bytes;
  auto put = [&bytes](uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  auto imageSize = [](int side) { return 40 + side * side * 4 + side * ((side + 31) / 32 * 4); };
  put(0, 2);
  put(1, 2);
  put(static_cast<uint32_t>(images.size()), 2);
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (const auto& [side, colour] : images) {
    put(static_cast<uint32_t>(side), 1);
    put(static_cast<uint32_t>(side), 1);
    put(0, 2);
    put(1, 2);
    put(32, 2);
    put(static_cast<uint32_t>(imageSize(side)), 4);
    put(offset, 4);
    offset += static_cast<uint32_t>(imageSize(side));
  }
  for (const auto& [side, colour] : images) {
    put(40, 4);
    put(static_cast<uint32_t>(side), 4);
    put(static_cast<uint32_t>(2 * side), 4);
    put(1, 2);
    put(32, 2);
    put(0, 4 * 6);
    for (int i = 0; i < side * side; ++i)
      put(0xFF000000u | GetRValue(colour) << 16 | GetGValue(colour) << 8 | GetBValue(colour), 4);
    bytes += std::string(static_cast<size_t>(side * ((side + 31) / 32 * 4)), '\0');
  }
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  const std::string path = std::string(folder) + "vantro-ui-scaled.ico";
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// The colour an image draws at the middle of its picture.
COLORREF MiddleColour(const TPicture& picture) {
  TWindowDc screen(nullptr);
  TMemoryDcHandle memory(CreateCompatibleDC(screen.Get()));
  TBitmapHandle bitmap(CreateCompatibleBitmap(screen.Get(), 100, 100));
  TSelection selected(memory.Get(), bitmap.Get());
  picture.Draw(memory.Get(), 0, 0, true);
  return GetPixel(memory.Get(), picture.Width() / 2, picture.Height() / 2);
}

TEST(UiScaling, IconsAreTakenAtTheSizeForTheDpi) {
  const std::string path =
      IconFile({{32, RGB(255, 0, 0)}, {48, RGB(0, 0, 255)}, {64, RGB(0, 255, 0)}});
  const struct {
    int dpi, side;
    COLORREF colour;
  } cases[] = {{96, 32, RGB(255, 0, 0)}, {144, 48, RGB(0, 0, 255)}, {192, 64, RGB(0, 255, 0)}};
  for (const auto& c : cases) {
    TForm form("TUiScalingForm");
    form.SetPixelsPerInch(c.dpi);
    TImage image(form);
    image.SetBounds(473, 7, 32, 32);
    image.LoadFromFile(path);
    EXPECT_EQ(image.Picture().Width(), c.side) << c.dpi;
    EXPECT_EQ(image.Picture().Height(), c.side) << c.dpi;
    EXPECT_EQ(MiddleColour(image.Picture()), c.colour) << c.dpi;
    EXPECT_EQ(image.PixelWidth(), c.side) << c.dpi;
  }
  // At 125 % the icon comes at 40 pixels, from the image nearest that.
  TForm form("TUiScalingForm");
  form.SetPixelsPerInch(120);
  TImage image(form);
  image.SetAutoSize(true);
  image.LoadFromFile(path);
  EXPECT_EQ(image.Picture().Width(), 40);
  EXPECT_EQ(image.Width(), 32);
  // Crossing to a screen of another scale takes the icon from the file again.
  RECT suggested{0, 0, 800, 600};
  SendMessageA(form.Handle(), WM_DPICHANGED, MAKEWPARAM(192, 192),
               reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(image.Picture().Width(), 64);
  EXPECT_EQ(MiddleColour(image.Picture()), RGB(0, 255, 0));
  EXPECT_EQ(image.Width(), 32);
  EXPECT_EQ(image.PixelWidth(), 64);
}

}  // namespace
