// vantroit's version resource reader on arbitrary bytes (a project may name any file).
#include <cstdint>
#include <string_view>

#include "vantroit/writer/VersionResource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vantroit::ReadVersionResource(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
