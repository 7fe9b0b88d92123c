// The checksum of SETUP.EXE that vantroit stores in the stub's record (stub/StubLayout.h) and the
// stub checks before it writes anything: the CRC-32 of the file's first FileSize bytes, with the
// bytes that change after the build read as zeros. These are the checksum itself and what
// signing rewrites: the optional header's CheckSum and its certificate table entry (a signature
// goes after FileSize, padded to 8). Header only and free of any runtime library, for the stub.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "shared/Crc32.h"
#include "stub/StubLayout.h"

namespace vantro::stub {

// The stub's optional header follows the PE signature and the file header at its fixed place.
inline constexpr uint32_t OptionalHeaderOffset = ProgramHeaderOffset + 4 + 20;
inline constexpr uint32_t PeCheckSumOffset = OptionalHeaderOffset + 64;
// Where the data directories start, by the optional header's magic (PE32 or PE32+).
inline constexpr uint32_t CertificateEntryOffset(uint16_t magic) {
  return OptionalHeaderOffset + (magic == 0x20B ? 112u : 96u) + 4 * 8;
}
inline constexpr uint32_t CertificateEntrySize = 8;
// The checksum reads the magic here, so it must come from a file at least this long.
inline constexpr uint32_t ChecksumHeadSize = OptionalHeaderOffset + 2;

// The running checksum over a file given in pieces in order.
class TSetupChecksum {
 public:
  // magic: the 16-bit value at OptionalHeaderOffset of the file.
  explicit TSetupChecksum(uint16_t magic) : Certificate(CertificateEntryOffset(magic)) {}

  // Adds the next count bytes of the file, which start at offset (the sum of the counts before).
  void Add(uint64_t offset, const unsigned char* data, size_t count) {
    const uint64_t end = offset + count;
    uint64_t at = offset;
    // Each left-out range in order; what lies between them goes in as it is.
    const uint32_t ranges[][2] = {{ChecksumOffset, ChecksumOffset + 4},
                                  {PeCheckSumOffset, PeCheckSumOffset + 4},
                                  {Certificate, Certificate + CertificateEntrySize}};
    for (const auto& range : ranges) {
      if (range[1] <= at || range[0] >= end) continue;
      if (range[0] > at) {
        Value = Crc32(Value, data + (at - offset), static_cast<size_t>(range[0] - at));
        at = range[0];
      }
      static const unsigned char zeros[8] = {};
      const uint64_t stop = range[1] < end ? range[1] : end;
      Value = Crc32(Value, zeros, static_cast<size_t>(stop - at));
      at = stop;
    }
    if (at < end) Value = Crc32(Value, data + (at - offset), static_cast<size_t>(end - at));
  }
  uint32_t Value = 0;

 private:
  uint32_t Certificate;
};

}  // namespace vantro::stub
