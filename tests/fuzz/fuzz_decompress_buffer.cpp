// The whole-buffer decompressor: the first byte picks the output estimate, the rest is the input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "package/unZLIB.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t estimates[] = {0, 1, 95, 4096};
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    vantro::DecompressBuffer(input, estimates[data[0] % 4], vantro::kCatalogBlock);
  } catch (const vantro::EDecompressionError&) {
  }
  return 0;
}
