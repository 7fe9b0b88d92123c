// The scaling rule of the pages' geometry: every bound is designed in pixels at 96 DPI and
// placed at the window's DPI. Portable, so that the rule is tested on every build.
//
// ScaleToDpi rounds half away from zero, as the system's MulDiv (and so its dialog units) does.
// For any DPI of 96 or more, ScaleFromDpi(ScaleToDpi(v, dpi), dpi) == v: a bound set and read
// back keeps its figure. ScaleFromDpiUp is for sizes measured at the DPI (a text's extent): the
// design figure it gives scales back to at least the measured size, so nothing is clipped;
// ScaleSpanFromDpiUp does the same for a span whose edges are placed where it starts.
#pragma once

#include <cstdint>

namespace vantro {

inline constexpr int kDesignDpi = 96;

// value * numerator / denominator rounded half away from zero; denominator > 0.
constexpr int ScaleRounded(int value, int numerator, int denominator) {
  const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
  const std::int64_t half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator
                                       : -((-product + half) / denominator));
}

// A 96-DPI figure placed at dpi (a dpi of 0 or less counts as 96).
constexpr int ScaleToDpi(int value, int dpi) {
  return dpi <= 0 || dpi == kDesignDpi ? value : ScaleRounded(value, dpi, kDesignDpi);
}

// A figure at dpi back in 96-DPI units, rounded.
constexpr int ScaleFromDpi(int value, int dpi) {
  return dpi <= 0 || dpi == kDesignDpi ? value : ScaleRounded(value, kDesignDpi, dpi);
}

// A size measured at dpi (0 or more) in 96-DPI units, rounded so that scaling it back gives no
// less than the measured size.
constexpr int ScaleFromDpiUp(int value, int dpi) {
  if (dpi <= 0 || dpi == kDesignDpi || value <= 0) return ScaleFromDpi(value, dpi);
  int design = ScaleRounded(value, kDesignDpi, dpi);
  while (ScaleToDpi(design, dpi) < value) ++design;
  return design;
}

// The length in 96-DPI units of a span that starts at start (96-DPI units) and must cover
// measured pixels at dpi once both its edges are placed (edges scale apart, not lengths).
constexpr int ScaleSpanFromDpiUp(int start, int measured, int dpi) {
  int length = ScaleFromDpiUp(measured, dpi);
  if (measured <= 0) return length;
  while (ScaleToDpi(start + length, dpi) - ScaleToDpi(start, dpi) < measured) ++length;
  return length;
}

}  // namespace vantro
