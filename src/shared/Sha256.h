// SHA-256 (FIPS 180-4), for the installation log's digest: the run records it where only
// administrators can write, and whoever acts on the log later checks the text against it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantro {

class TSha256 {
 public:
  TSha256();
  void Update(std::string_view bytes);
  // The digest of everything given; the object starts over afterwards.
  std::array<uint8_t, 32> Final();
  // Final() as 64 lower-case hexadecimal digits.
  std::string FinalHex();

 private:
  void Reset();
  void Block(const uint8_t* block);
  std::array<uint32_t, 8> State;
  std::array<uint8_t, 64> Pending;
  size_t PendingSize;
  uint64_t TotalSize;
};

// The digest of bytes as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);

}  // namespace vantro
