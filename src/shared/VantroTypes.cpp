#include "shared/VantroTypes.h"

#include "shared/AnsiText.h"
#include "shared/Exceptions.h"

namespace vantro {

std::string StripBackslash(std::string_view path) {
  if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return std::string(path);
}

namespace {

// Length of the folder part: one past the last "\" or ":" that is a character of its own.
size_t FolderPartLength(std::string_view path) {
  const TAnsiRules& rules = AnsiRules();
  size_t length = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (rules.IsLeadByte(c)) {
      ++i;  // its trail byte may look like a "\"
      continue;
    }
    if (c == '\\' || c == ':') length = i + 1;
  }
  return length;
}

}  // namespace

std::string ExtractFilePath(std::string_view path) {
  return std::string(path.substr(0, FolderPartLength(path)));
}

std::string ExtractFileName(std::string_view path) {
  return std::string(path.substr(FolderPartLength(path)));
}

TFontDescription TFontDescription::Decode(const unsigned char* bytes) {
  TFontDescription font;
  size_t length = bytes[0];
  if (length > MaxNameLength) length = MaxNameLength;
  font.Name.assign(reinterpret_cast<const char*>(bytes + 1), length);
  font.Color = uint32_t(bytes[32]) | uint32_t(bytes[33]) << 8 | uint32_t(bytes[34]) << 16 |
               uint32_t(bytes[35]) << 24;
  font.Size = bytes[36];
  font.Style = bytes[37];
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
