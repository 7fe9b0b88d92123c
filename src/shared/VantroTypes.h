// Types and small routines shared by every area of the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantro {

// The builder's key under HKEY_LOCAL_MACHINE: the value "Setup" tests the user's rights, and a
// value named after each product holds the path of its installation log.
inline constexpr char kBuilderKey[] = "Software\\Bexlow\\VantroIT";
// Below it, a value named after each product holds the SHA-256 of its installation log as the
// run (or a partial uninstall) last closed it: the log lies where users may write, this key
// where only administrators may.
inline constexpr char kLogDigestKey[] = "Software\\Bexlow\\VantroIT\\Log Digests";

// Removes one trailing "\" from a path, if it has one. Folder paths held in the model carry none.
std::string StripBackslash(std::string_view path);

// The folder part of a path, up to and including its last "\" or ":" (empty when it has none).
// Trail bytes of double-byte characters are never taken for a "\".
std::string ExtractFilePath(std::string_view path);
// The part after the folder part.
std::string ExtractFileName(std::string_view path);
// The length of the folder part of a path, up to and including its last delimiter that is a
// character of its own (never the trail byte of a double-byte character).
size_t FolderPartLength(std::string_view path, std::string_view delimiters);
// A font as the package stores it, 38 bytes:
//   0  32  name: 1 length byte, then up to 31 characters (the rest is filler)
//   32  4  colour (red in the low byte)
//   36  1  size in points, unsigned
//   37  1  style bits: 0 bold, 1 italic, 2 underline, 3 strike-out
struct TFontDescription {
  static constexpr size_t EncodedSize = 38;
  static constexpr size_t NameFieldSize = 32;
  static constexpr size_t MaxNameLength = NameFieldSize - 1;
  enum TStyleBit : uint8_t { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };

  std::string Name;
  uint32_t Color = 0;
  uint8_t Size = 0;  // points
  uint8_t Style = 0;

  // Reads the first EncodedSize bytes (fewer raise EPackageError). A length byte above 31 is
  // taken as 31, so the name never reaches beyond its 32 bytes.
  static TFontDescription Decode(std::string_view bytes);
  // Appends the EncodedSize bytes; a name longer than 31 characters raises EConvertError.
  void Encode(std::string& out) const;

  bool operator==(const TFontDescription&) const = default;
};

}  // namespace vantro
