// The byte encodings the package readers decode: little-endian integers, zlib blocks, compressed
// strings and the settings script. Catalog encoders build their sections from these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "package/SettingsScript.h"

namespace vantroit {

void AppendByte(std::string& out, uint8_t value);
void AppendUInt16(std::string& out, uint16_t value);
void AppendInt32(std::string& out, int32_t value);

// The compression level of every zlib stream the writer makes (the same input gives the same
// bytes).
inline constexpr int DefaultCompressionLevel = 6;

// One complete zlib stream of the data.
std::string ZlibCompress(std::string_view data, int level = DefaultCompressionLevel);
// A compressed block: int32 CompressedSize, then the zlib stream (also for empty data).
std::string CompressedBlock(std::string_view data, int level = DefaultCompressionLevel);
// A compressed string: an empty text is written as CompressedSize 0 with no data.
std::string CompressedString(std::string_view text, int level = DefaultCompressionLevel);

// The settings script: each field ended by the byte 12, the flag character after the folder
// group (or the background group when useBackground). ReleaseDate is written as it is. A field
// holding the byte 12 raises vantro::EConvertError naming the field.
std::string EncodeScript(const vantro::TScriptFields& fields, bool useBackground);

}  // namespace vantroit
