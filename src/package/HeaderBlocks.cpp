#include "package/HeaderBlocks.h"

#include "package/unZLIB.h"
#include "shared/Exceptions.h"

namespace vantro {

namespace {

uint32_t UInt32At(std::string_view bytes, size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void AppendUInt32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(value >> (8 * i));
}

}  // namespace

TBackgroundRecord TBackgroundRecord::Decode(std::string_view bytes) {
  if (bytes.size() < EncodedSize)
    throw EPackageError("The background record of the setup package is damaged: it holds " +
                        std::to_string(bytes.size()) + " bytes instead of 95");
  TBackgroundRecord record;
  record.BackColorTop = UInt32At(bytes, 0);
  record.BackColorBottom = UInt32At(bytes, 4);
  record.TopShadowColor = UInt32At(bytes, 8);
  record.BottomShadowColor = UInt32At(bytes, 12);
  record.ImageTransparent = static_cast<uint8_t>(bytes[16]);
  record.TopShadow = static_cast<uint8_t>(bytes[17]);
  record.BottomShadow = static_cast<uint8_t>(bytes[18]);
  record.TopFont = TFontDescription::Decode(reinterpret_cast<const unsigned char*>(bytes.data() + 19));
  record.BottomFont =
      TFontDescription::Decode(reinterpret_cast<const unsigned char*>(bytes.data() + 57));
  return record;
}

std::string TBackgroundRecord::Encode() const {
  std::string out;
  out.reserve(EncodedSize);
  AppendUInt32(out, BackColorTop);
  AppendUInt32(out, BackColorBottom);
  AppendUInt32(out, TopShadowColor);
  AppendUInt32(out, BottomShadowColor);
  out += static_cast<char>(ImageTransparent);
  out += static_cast<char>(TopShadow);
  out += static_cast<char>(BottomShadow);
  TopFont.Encode(out);
  BottomFont.Encode(out);
  return out;
}

THeaderBlocks ReadHeaderBlocks(TPlainReader& reader) {
  THeaderBlocks header;
  header.UITexts.SetText(ReadCompressedString(reader));
  header.Script = ReadCompressedString(reader);
  header.PaintGradient = reader.ReadByte();
  header.UseBackground = reader.ReadByte();
  if (header.UseBackground != 0)
    header.BackgroundRecord =
        TBackgroundRecord::Decode(ReadCompressedBlock(reader, TBackgroundRecord::EncodedSize));
  return header;
}

}  // namespace vantro
