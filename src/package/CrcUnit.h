// CRC-32 as zlib computes it (ISO 3309, ITU-T V.42): the installation run uses it to recognise
// files that are already in place, and the package's file table holds it for every file.
#pragma once

#include <cstdint>
#include <string_view>

namespace vantro {

// Returns the running value after length more bytes. A new computation starts with crc 0; longer
// data is handled by chaining calls (the length is a 16-bit count, at most 65,535 per call).
uint32_t UpdateCrc32(const void* buffer, uint16_t length, uint32_t crc);

// The running value after all of data, of any length (chained calls of UpdateCrc32).
uint32_t UpdateCrc32(std::string_view data, uint32_t crc = 0);

}  // namespace vantro
