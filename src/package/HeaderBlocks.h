// The header blocks: what follows VolumeSize in the package data, read by plain reads:
//   block  int32 size + zlib   the UI text table
//   block  int32 size + zlib   the settings script
//   1      PaintGradient       non-zero: paint the main window with a gradient
//   1      UseBackground       non-zero: the background window is in use
//   block  int32 size + zlib   only with UseBackground: the background record, 95 bytes
//
// The background record (integers little-endian, colours red in the low byte):
//   0   4  BackColorTop        4   4  BackColorBottom
//   8   4  TopShadowColor      12  4  BottomShadowColor
//   16  1  ImageTransparent    17  1  TopShadow        18  1  BottomShadow
//   19 38  TopFont             57 38  BottomFont       (font descriptions, shared/VantroTypes.h)
//
// The UI text table's lines are in package/UITexts.h, the script's fields in
// package/SettingsScript.h; each reader here has its encoder beside it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "package/PlainReader.h"
#include "package/UITexts.h"
#include "package/unZLIB.h"
#include "shared/VantroTypes.h"

namespace vantro {

struct TBackgroundRecord {
  static constexpr size_t EncodedSize = 95;

  uint32_t BackColorTop = 0;
  uint32_t BackColorBottom = 0;
  uint32_t TopShadowColor = 0;
  uint32_t BottomShadowColor = 0;
  uint8_t ImageTransparent = 0;
  uint8_t TopShadow = 0;
  uint8_t BottomShadow = 0;
  TFontDescription TopFont;
  TFontDescription BottomFont;

  // Takes the first 95 bytes of a decompressed block; a shorter block counts as filled up with
  // zeros.
  static TBackgroundRecord Decode(std::string_view bytes);
  std::string Encode() const;

  bool operator==(const TBackgroundRecord&) const = default;
};

struct THeaderBlocks {
  TUITexts UITexts;
  std::string Script;
  uint8_t PaintGradient = 0;
  uint8_t UseBackground = 0;
  TBackgroundRecord BackgroundRecord;  // all zero when UseBackground is 0

  bool operator==(const THeaderBlocks&) const = default;
};

// Reads the header blocks at the reader's position (after OpenPackage: right after VolumeSize).
THeaderBlocks ReadHeaderBlocks(TPlainReader& reader);

// The header blocks as ReadHeaderBlocks reads them: uiTexts is the table's text as it goes into
// the package, script the settings script; the background block is written only when
// useBackground is not 0.
std::string EncodeHeaderBlocks(std::string_view uiTexts, std::string_view script,
                               uint8_t paintGradient, uint8_t useBackground,
                               const TBackgroundRecord& background,
                               int level = kDefaultCompressionLevel);
// The same for blocks as read, the table's lines each ended by CR LF.
std::string EncodeHeaderBlocks(const THeaderBlocks& header, int level = kDefaultCompressionLevel);

}  // namespace vantro
