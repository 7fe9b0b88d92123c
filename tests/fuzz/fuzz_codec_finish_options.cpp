// The finish options' codec (catalog section 6) on arbitrary bytes; the first two bytes are the
// number of files.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "RoundTrip.h"
#include "package/CatalogFinishOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t files = data[0] | size_t(data[1]) << 8;
  vantro::fuzz::CheckRoundTrip(
      std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2),
      [files](vantro::TPlainReader& reader) { return vantro::DecodeFinishOptions(reader, files); },
      [](const vantro::TFinishOptions& options) { return vantro::EncodeFinishOptions(options); });
  return 0;
}
