// The file types' codec (catalog section 5) on arbitrary bytes. The first two bytes are the
// number of files. With the third byte even the rest is the section as it lies in the package;
// odd, the rest is the section's string, which the fuzzer compresses.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "RoundTrip.h"
#include "package/CatalogFileTypes.h"
#include "package/unZLIB.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const size_t files = data[0] | size_t(data[1]) << 8;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 3, size - 3);
  const std::string section = data[2] & 1 ? vantro::CompressedString(rest) : std::string(rest);
  vantro::fuzz::CheckRoundTrip(
      section,
      [files](vantro::TPlainReader& reader) { return vantro::DecodeFileTypes(reader, files); },
      [](const vantro::TFileTypesSection& types) { return vantro::EncodeFileTypes(types); });
  return 0;
}
