// What the background window draws, computed without the platform: the bands of its gradient,
// where its captions and their shadows go once their texts are measured, and the font a caption
// is drawn in. The window (pages/win32/Background.h) measures the texts and draws what these
// give.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/VantroTypes.h"

namespace vantro {

// The controls' places as the window is designed; the layout moves the captions from there.
inline constexpr int kBackgroundImageLeft = 21;
inline constexpr int kBackgroundImageTop = 21;
inline constexpr int kBackgroundImageDesignSize = 8;  // width and height without a picture
inline constexpr int kBackgroundCaptionTop = 21;
// How far a shadow lies right of and below its caption.
inline constexpr int kCaptionShadowOffset = 3;
// The rows each band of the gradient covers.
inline constexpr int kGradientBandHeight = 4;

// One band of the gradient: rows Top to Top + 3 across the whole width, in one colour (red in
// the low byte).
struct TGradientBand {
  int Top = 0;
  uint32_t Color = 0;
  bool operator==(const TGradientBand&) const = default;
};

// The colour of band i of n, from the top colour to the bottom one: each of red, green and blue
// is (top * (n - i) + bottom * i) div n. Only the three low bytes of each colour count. n > 0
// and 0 <= i < n.
uint32_t GradientBandColor(uint32_t top, uint32_t bottom, int n, int i);

// The bands that paint a window of this height: height div 4 of them, top to bottom, none for
// a height below 4. Rows past the last band (height mod 4 of them) are left to the window's own
// colour.
std::vector<TGradientBand> GradientBands(uint32_t top, uint32_t bottom, int height);

// The colour of the band that covers a row; none below the last band (or outside the window).
std::optional<uint32_t> GradientColorAtRow(uint32_t top, uint32_t bottom, int height, int row);

struct TPlace {
  int Left = 0;
  int Top = 0;
  bool operator==(const TPlace&) const = default;
};

// What the layout starts from: the picture control's left edge and width (its design width of 8
// when there is no picture), the top caption's top, the bottom caption's measured size, and the
// window's size.
struct TBackgroundMeasures {
  int ImageLeft = kBackgroundImageLeft;
  int ImageWidth = kBackgroundImageDesignSize;
  int TopCaptionTop = kBackgroundCaptionTop;
  int BottomCaptionWidth = 0;
  int BottomCaptionHeight = 0;
  int WindowWidth = 0;
  int WindowHeight = 0;
};

// Where the captions and their shadows go. The top caption starts as far right of the picture
// as the picture is from the left edge; the bottom caption is centred, its bottom edge as far
// above the window's bottom as the top caption's top is below the window's top, plus the
// shadow's offset. Each shadow lies 3 pixels right of and below its caption. A window narrower
// or lower than the captions gives places off its edges, which the window then clips.
struct TBackgroundLayout {
  TPlace TopCaption;
  TPlace TopShadow;
  TPlace BottomCaption;
  TPlace BottomShadow;
  bool operator==(const TBackgroundLayout&) const = default;
};
TBackgroundLayout LayoutBackground(const TBackgroundMeasures& measures);

// The font a caption is drawn in, from its font description. What the description leaves
// unusable falls back to the window's own font: a name that is empty (also when it begins with
// a zero byte, as a record cut short and filled with zeros gives) to "MS Sans Serif", a size of
// 0 points to 8. A name holding a zero byte ends there: the system takes face names up to the
// first one.
struct TCaptionFont {
  std::string Name;
  int Points = 0;
  uint32_t Color = 0;  // as stored
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  bool operator==(const TCaptionFont&) const = default;
};
inline constexpr char kBackgroundFontName[] = "MS Sans Serif";
inline constexpr int kBackgroundFontPoints = 8;
TCaptionFont CaptionFont(const TFontDescription& description);

}  // namespace vantro
