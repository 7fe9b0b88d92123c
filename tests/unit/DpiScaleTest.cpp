#include <gtest/gtest.h>

#include "shared/DpiScale.h"

namespace vantro {
namespace {

TEST(DpiScale, PlacesDesignFiguresAtTheDpiRoundingHalfAwayFromZero) {
  const struct {
    int value, dpi, placed;
  } cases[] = {
      {511, 96, 511},   {302, 96, 302},  {0, 144, 0},     {7, 0, 7},
      {511, 120, 639},  {302, 120, 378}, {2, 120, 3},     {1, 144, 2},
      {511, 144, 767},  {3, 144, 5},     {-3, 144, -5},   {-11, 144, -17},
      {511, 192, 1022}, {-11, 192, -22}, {-11, 120, -14}, {13, 120, 16},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScaleToDpi(c.value, c.dpi), c.placed) << c.value << " at " << c.dpi;
}

TEST(DpiScale, ReadsBackEveryFigureItPlacedAtAndAbove96Dpi) {
  for (int dpi : {96, 108, 120, 144, 168, 192, 240, 288})
    for (int value = -600; value <= 2000; ++value)
      ASSERT_EQ(ScaleFromDpi(ScaleToDpi(value, dpi), dpi), value) << value << " at " << dpi;
}

TEST(DpiScale, MeasuredSizesComeBackNoSmallerThanMeasured) {
  const struct {
    int measured, dpi, design;
  } cases[] = {
      {13, 96, 13}, {20, 144, 13}, {19, 144, 13}, {16, 120, 13}, {17, 120, 14}, {0, 144, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScaleFromDpiUp(c.measured, c.dpi), c.design) << c.measured << " at " << c.dpi;
  for (int dpi : {96, 120, 144, 192, 240})
    for (int measured = 0; measured <= 800; ++measured) {
      const int design = ScaleFromDpiUp(measured, dpi);
      ASSERT_GE(ScaleToDpi(design, dpi), measured) << measured << " at " << dpi;
      ASSERT_LT(ScaleToDpi(design - 1, dpi), measured) << measured << " at " << dpi;
    }
}

TEST(DpiScale, MeasuredSpansCoverTheirPixelsWhereverTheyStart) {
  // 317 pixels at 150 %: 211 units scale to 317 on their own, but from 7 the edges land on 11
  // and 327, one pixel short.
  EXPECT_EQ(ScaleFromDpiUp(317, 144), 211);
  EXPECT_EQ(ScaleSpanFromDpiUp(7, 317, 144), 212);
  EXPECT_EQ(ScaleSpanFromDpiUp(7, 317, 96), 317);
  for (int dpi : {96, 120, 144, 168, 192})
    for (int start = 0; start < 40; ++start)
      for (int measured = 0; measured <= 400; ++measured) {
        const int length = ScaleSpanFromDpiUp(start, measured, dpi);
        ASSERT_GE(ScaleToDpi(start + length, dpi) - ScaleToDpi(start, dpi), measured)
            << start << "+" << measured << " at " << dpi;
        ASSERT_LE(length, ScaleFromDpiUp(measured, dpi) + 1) << start << "+" << measured;
      }
}

}  // namespace
}  // namespace vantro
