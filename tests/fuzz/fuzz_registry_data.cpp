// The registry data decoder on arbitrary bytes: it must end, stay inside the block and give
// positions that only grow.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "package/RegistryData.h"
#include "shared/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  vantro::TRegistryData registry;
  try {
    registry = vantro::DecodeRegistryData(bytes);
  } catch (const vantro::EPackageError&) {
    return 0;
  }
  size_t last = 0;
  for (const vantro::TRegistryOperation& operation : registry.Operations) {
    if (operation.EndPosition > size || operation.EndPosition < last) std::abort();
    if (operation.ValueName >= registry.ValueNames.size()) std::abort();
    last = operation.EndPosition;
    registry.KeyPath(operation.Key);
  }
  return 0;
}
