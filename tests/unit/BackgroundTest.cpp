#include <gtest/gtest.h>

#include "pages/Background.h"

namespace vantro {
namespace {

TEST(GradientBands, SplitTheHeightIntoFourRowBandsBlendedByteByByte) {
  const struct {
    uint32_t top, bottom;
    int height;
    std::vector<TGradientBand> bands;
  } cases[] = {
      // Below four rows nothing is painted.
      {0x102030, 0x405060, 0, {}},
      {0x102030, 0x405060, 3, {}},
      {0x102030, 0x405060, 4, {{0, 0x102030}}},
      // Rows past the last whole band get no band of their own.
      {0x102030, 0x405060, 7, {{0, 0x102030}}},
      // The bottom colour itself is never reached: band n - 1 is one n-th short of it.
      {0x000000, 0xFFFFFF, 8, {{0, 0x000000}, {4, 0x7F7F7F}}},
      {0xFF0000, 0x0000FF, 12, {{0, 0xFF0000}, {4, 0xAA0055}, {8, 0x5500AA}}},
      // Each component truncates on its own, red in the low byte: (200*2 + 1*1) div 3 = 133,
      // (0*2 + 255*1) div 3 = 85, (7*2 + 8*1) div 3 = 7.
      {0x0700C8, 0x08FF01, 12, {{0, 0x0700C8}, {4, 0x075585}, {8, 0x07AA43}}},
      // The fourth byte plays no part, in either colour.
      {0x80000005, 0xFF000009, 8, {{0, 0x000005}, {4, 0x000007}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GradientBands(c.top, c.bottom, c.height), c.bands)
        << std::hex << c.top << " " << c.bottom << std::dec << " height " << c.height;
}

TEST(GradientBands, ATallScreenBlendsWithoutOverflow) {
  // 2160 rows: 540 bands; the sums reach 255 * 540 per component.
  const auto bands = GradientBands(0xFFFFFF, 0x000000, 2160);
  ASSERT_EQ(bands.size(), 540u);
  EXPECT_EQ(bands.front(), (TGradientBand{0, 0xFFFFFF}));
  // (255 * 270) div 540 = 127.
  EXPECT_EQ(bands[270], (TGradientBand{1080, 0x7F7F7F}));
  // 255 * 1 div 540 = 0.
  EXPECT_EQ(bands.back(), (TGradientBand{2156, 0x000000}));
}

TEST(GradientColorAtRow, IsTheColourOfTheBandCoveringTheRow) {
  const uint32_t top = 0x000080, bottom = 0x000000;
  // 768 rows: 192 bands; row 383 is in band 95, (128 * 97) div 192 = 64.
  EXPECT_EQ(GradientColorAtRow(top, bottom, 768, 0), 0x000080u);
  EXPECT_EQ(GradientColorAtRow(top, bottom, 768, 3), 0x000080u);
  EXPECT_EQ(GradientColorAtRow(top, bottom, 768, 4), 0x00007Fu);
  EXPECT_EQ(GradientColorAtRow(top, bottom, 768, 383), 0x000040u);
  EXPECT_EQ(GradientColorAtRow(top, bottom, 768, 767), 0x000000u);
  // Outside the window, and in the rows under the last band of a height not divisible by 4.
  EXPECT_EQ(GradientColorAtRow(top, bottom, 768, 768), std::nullopt);
  EXPECT_EQ(GradientColorAtRow(top, bottom, 768, -1), std::nullopt);
  EXPECT_EQ(GradientColorAtRow(top, bottom, 770, 768), std::nullopt);
  EXPECT_EQ(GradientColorAtRow(top, bottom, 3, 0), std::nullopt);
}

TEST(LayoutBackground, PlacesTheCaptionsFromThePictureAndTheirMeasuredSizes) {
  const struct {
    const char* what;
    TBackgroundMeasures measures;
    TBackgroundLayout layout;
  } cases[] = {
      {"no picture: the image control's design width",
       {21, 8, 21, 200, 30, 1024, 768},
       {{50, 21}, {53, 24}, {412, 714}, {415, 717}}},
      {"a 64 pixel wide picture",
       {21, 64, 21, 200, 30, 1024, 768},
       {{106, 21}, {109, 24}, {412, 714}, {415, 717}}},
      // (800 - 301) div 2 = 249; 600 - 41 - 21 - 3 = 535: the bottom edge 24 pixels up.
      {"an odd width left over",
       {21, 8, 21, 301, 41, 800, 600},
       {{50, 21}, {53, 24}, {249, 535}, {252, 538}}},
      {"an empty bottom caption",
       {21, 8, 21, 0, 13, 640, 480},
       {{50, 21}, {53, 24}, {320, 443}, {323, 446}}},
      // A caption wider than the screen starts left of it, truncated toward zero: -101 div 2.
      {"a screen narrower and lower than the caption",
       {21, 8, 21, 421, 300, 320, 200},
       {{50, 21}, {53, 24}, {-50, -124}, {-47, -121}}},
  };
  for (const auto& c : cases) EXPECT_EQ(LayoutBackground(c.measures), c.layout) << c.what;
}

TEST(CaptionFont, TakesTheDescriptionAndFallsBackToTheWindowFontWhereItIsUnusable) {
  using F = TFontDescription;
  const struct {
    const char* what;
    TFontDescription description;
    TCaptionFont font;
  } cases[] = {
      {"every field used",
       {"Arial", 0x00FFFF, 24, F::Bold | F::Underline},
       {"Arial", 24, 0x00FFFF, true, false, true, false}},
      {"italic and strike-out, the top bits ignored",
       {"Times New Roman", 0x80000008, 255, 0xF0 | F::Italic | F::StrikeOut},
       {"Times New Roman", 255, 0x80000008, false, true, false, true}},
      {"a record filled with zeros", {}, {"MS Sans Serif", 8, 0, false, false, false, false}},
      {"a name of zero bytes", {std::string(5, '\0'), 0x10, 12, 0}, {"MS Sans Serif", 12, 0x10}},
      {"a name ending at a zero byte", {std::string("Arial\0\0\0", 8), 0, 10, 0}, {"Arial", 10, 0}},
      {"a name the system may not have stays as it is",
       {"No Such Font At All", 0, 10, 0},
       {"No Such Font At All", 10, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(CaptionFont(c.description), c.font) << c.what;
}

}  // namespace
}  // namespace vantro
