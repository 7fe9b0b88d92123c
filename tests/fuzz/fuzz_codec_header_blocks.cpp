// The header blocks' codec (UI text table, settings script, flag bytes, background record) on
// arbitrary bytes: what ReadHeaderBlocks accepts, EncodeHeaderBlocks writes back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "RoundTrip.h"
#include "package/HeaderBlocks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vantro::fuzz::CheckRoundTrip(
      std::string_view(reinterpret_cast<const char*>(data), size),
      [](vantro::TPlainReader& reader) { return vantro::ReadHeaderBlocks(reader); },
      [](const vantro::THeaderBlocks& header) { return vantro::EncodeHeaderBlocks(header); });
  return 0;
}
