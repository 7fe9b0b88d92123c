#include "pages/Background.h"

namespace vantro {

uint32_t GradientBandColor(uint32_t top, uint32_t bottom, int n, int i) {
  // Byte by byte: the fourth byte of either colour plays no part.
  uint32_t color = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int64_t from = (top >> shift) & 0xFF;
    const int64_t to = (bottom >> shift) & 0xFF;
    const int64_t component = (from * (n - i) + to * i) / n;
    color |= static_cast<uint32_t>(component) << shift;
  }
  return color;
}

std::vector<TGradientBand> GradientBands(uint32_t top, uint32_t bottom, int height) {
  std::vector<TGradientBand> bands;
  const int n = height / kGradientBandHeight;
  if (n <= 0) return bands;
  bands.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    bands.push_back({kGradientBandHeight * i, GradientBandColor(top, bottom, n, i)});
  return bands;
}

std::optional<uint32_t> GradientColorAtRow(uint32_t top, uint32_t bottom, int height, int row) {
  const int n = height / kGradientBandHeight;
  if (row < 0 || n <= 0 || row >= n * kGradientBandHeight) return std::nullopt;
  return GradientBandColor(top, bottom, n, row / kGradientBandHeight);
}

TBackgroundLayout LayoutBackground(const TBackgroundMeasures& m) {
  TBackgroundLayout layout;
  layout.TopCaption = {2 * m.ImageLeft + m.ImageWidth, m.TopCaptionTop};
  layout.TopShadow = {layout.TopCaption.Left + kCaptionShadowOffset,
                      layout.TopCaption.Top + kCaptionShadowOffset};
  // Integer division truncates toward zero, also for a caption wider than the window.
  layout.BottomCaption = {
      (m.WindowWidth - m.BottomCaptionWidth) / 2,
      m.WindowHeight - m.BottomCaptionHeight - m.TopCaptionTop - kCaptionShadowOffset};
  layout.BottomShadow = {layout.BottomCaption.Left + kCaptionShadowOffset,
                         layout.BottomCaption.Top + kCaptionShadowOffset};
  return layout;
}

TCaptionFont CaptionFont(const TFontDescription& description) {
  TCaptionFont font;
  font.Name = description.Name.substr(0, description.Name.find('\0'));
  if (font.Name.empty()) font.Name = kBackgroundFontName;
  font.Points = description.Size ? description.Size : kBackgroundFontPoints;
  font.Color = description.Color;
  font.Bold = description.Style & TFontDescription::Bold;
  font.Italic = description.Style & TFontDescription::Italic;
  font.Underline = description.Style & TFontDescription::Underline;
  font.StrikeOut = description.Style & TFontDescription::StrikeOut;
  return font;
}

}  // namespace vantro
