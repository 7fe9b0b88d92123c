// Writing little-endian fields, as TByteReader (shared/ByteReader.h) reads them back: the
// encoders of the package sections build their bytes with these.
#pragma once

#include <cstdint>
#include <string>

namespace vantro {

inline void AppendByte(std::string& out, uint8_t value) { out += static_cast<char>(value); }

inline void AppendUInt16(std::string& out, uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

inline void AppendUInt32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(value >> (8 * i));
}

inline void AppendInt32(std::string& out, int32_t value) {
  AppendUInt32(out, static_cast<uint32_t>(value));
}

}  // namespace vantro
