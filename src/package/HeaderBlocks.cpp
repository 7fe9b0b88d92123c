#include "package/HeaderBlocks.h"

#include "shared/ByteReader.h"
#include "shared/ByteWriter.h"
#include "shared/Exceptions.h"

namespace vantro {

TBackgroundRecord TBackgroundRecord::Decode(std::string_view bytes) {
  // A record cut short still draws what it holds: the background is no reason to refuse the
  // setup.
  std::string padded(bytes.substr(0, EncodedSize));
  padded.resize(EncodedSize, '\0');
  TByteReader fields(padded, "the background record");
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

std::string EncodeHeaderBlocks(std::string_view uiTexts, std::string_view script,
                               uint8_t paintGradient, uint8_t useBackground,
                               const TBackgroundRecord& background, int level) {
  std::string out = CompressedString(uiTexts, level);
  out += CompressedString(script, level);
  AppendByte(out, paintGradient);
  AppendByte(out, useBackground);
  if (useBackground != 0) out += CompressedBlock(background.Encode(), level);
  return out;
}

std::string EncodeHeaderBlocks(const THeaderBlocks& header, int level) {
  return EncodeHeaderBlocks(header.UITexts.Text(), header.Script, header.PaintGradient,
                            header.UseBackground, header.BackgroundRecord, level);
}

}  // namespace vantro
