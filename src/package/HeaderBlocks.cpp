#include "package/HeaderBlocks.h"

#include "package/unZLIB.h"
#include "shared/ByteReader.h"
#include "shared/Exceptions.h"

namespace vantro {

namespace {

void AppendUInt32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(value >> (8 * i));
}

}  // namespace

TBackgroundRecord TBackgroundRecord::Decode(std::string_view bytes) {
  if (bytes.size() < EncodedSize)
    throw EPackageError("The background record of the setup package is damaged: it holds " +
                        std::to_string(bytes.size()) + " bytes instead of 95");
  TByteReader fields(bytes, "the background record");
  TBackgroundRecord record;
  record.BackColorTop = fields.UInt32("top colour");
  record.BackColorBottom = fields.UInt32("bottom colour");
  record.TopShadowColor = fields.UInt32("top shadow colour");
  record.BottomShadowColor = fields.UInt32("bottom shadow colour");
  record.ImageTransparent = fields.Byte("image transparency");
  record.TopShadow = fields.Byte("top shadow");
  record.BottomShadow = fields.Byte("bottom shadow");
  record.TopFont =
      TFontDescription::Decode(fields.Bytes(TFontDescription::EncodedSize, "top font"));
  record.BottomFont =
      TFontDescription::Decode(fields.Bytes(TFontDescription::EncodedSize, "bottom font"));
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
  header.UITexts.SetText(ReadCompressedString(reader, kUITextsBlock));
  header.Script = ReadCompressedString(reader, kScriptBlock);
  header.PaintGradient = reader.ReadByte();
  header.UseBackground = reader.ReadByte();
  if (header.UseBackground != 0)
    header.BackgroundRecord = TBackgroundRecord::Decode(
        ReadCompressedBlock(reader, kBackgroundBlock, TBackgroundRecord::EncodedSize));
  return header;
}

}  // namespace vantro
