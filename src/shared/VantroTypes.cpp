#include "shared/VantroTypes.h"

#include <algorithm>

#include "shared/AnsiText.h"
#include "shared/ByteReader.h"
#include "shared/Exceptions.h"

namespace vantro {

std::string StripBackslash(std::string_view path) {
  if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return std::string(path);
}

namespace {

constexpr std::string_view kFolderDelimiters = "\\:";

}  // namespace

size_t FolderPartLength(std::string_view path, std::string_view delimiters) {
  const TAnsiRules& rules = AnsiRules();
  size_t length = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (rules.IsLeadByte(c)) {
      ++i;  // its trail byte may look like a "\"
      continue;
    }
    if (delimiters.find(static_cast<char>(c)) != std::string_view::npos) length = i + 1;
  }
  return std::min(length, path.size());
}

std::string ExtractFilePath(std::string_view path) {
  return std::string(path.substr(0, FolderPartLength(path, kFolderDelimiters)));
}

std::string ExtractFileName(std::string_view path) {
  return std::string(path.substr(FolderPartLength(path, kFolderDelimiters)));
}

TFontDescription TFontDescription::Decode(std::string_view bytes) {
  TByteReader fields(bytes, "a font description");
  TFontDescription font;
  const std::string_view name = fields.Bytes(NameFieldSize, "name");
  const size_t length = std::min<size_t>(static_cast<uint8_t>(name[0]), MaxNameLength);
  font.Name.assign(name.substr(1, length));
  font.Color = fields.UInt32("colour");
  font.Size = fields.Byte("size");
  font.Style = fields.Byte("style");
  return font;
}

void TFontDescription::Encode(std::string& out) const {
  if (Name.size() > MaxNameLength)
    throw EConvertError("Font name '" + Name + "' is longer than 31 characters");
  std::string bytes(EncodedSize, '\0');
  bytes[0] = static_cast<char>(Name.size());
  Name.copy(bytes.data() + 1, Name.size());
  for (int i = 0; i < 4; ++i) bytes[32 + i] = static_cast<char>(Color >> (8 * i));
  bytes[36] = static_cast<char>(Size);
  bytes[37] = static_cast<char>(Style);
  out += bytes;
}

}  // namespace vantro
