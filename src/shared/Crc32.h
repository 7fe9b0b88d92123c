// CRC-32 (the polynomial and the chaining of zlib's crc32), eight bytes at a time with tables made
// by the compiler. Header only and free of any runtime library, so that the stub, which has none,
// and vantroit compute the same value over SETUP.EXE.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace vantro {

namespace crc32detail {

struct TTables {
  uint32_t Entry[8][256];
};

constexpr TTables MakeTables() {
  TTables tables{};
  for (uint32_t byte = 0; byte < 256; ++byte) {
    uint32_t crc = byte;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? 0xEDB88320u ^ crc >> 1 : crc >> 1;
    tables.Entry[0][byte] = crc;
  }
  for (uint32_t byte = 0; byte < 256; ++byte)
    for (int k = 1; k < 8; ++k) {
      const uint32_t before = tables.Entry[k - 1][byte];
      tables.Entry[k][byte] = before >> 8 ^ tables.Entry[0][before & 0xFF];
    }
  return tables;
}

inline constexpr TTables Tables = MakeTables();

}  // namespace crc32detail

// The running value after count more bytes; a computation starts with crc 0.
inline uint32_t Crc32(uint32_t crc, const unsigned char* data, size_t count) {
  const auto& t = crc32detail::Tables.Entry;
  crc = ~crc;
  for (; count >= 8; data += 8, count -= 8) {
    const uint32_t low = crc ^ (data[0] | data[1] << 8 | data[2] << 16 | uint32_t(data[3]) << 24);
    crc = t[7][low & 0xFF] ^ t[6][low >> 8 & 0xFF] ^ t[5][low >> 16 & 0xFF] ^ t[4][low >> 24] ^
          t[3][data[4]] ^ t[2][data[5]] ^ t[1][data[6]] ^ t[0][data[7]];
  }
  while (count--) crc = crc >> 8 ^ t[0][(crc ^ *data++) & 0xFF];
  return ~crc;
}

}  // namespace vantro
