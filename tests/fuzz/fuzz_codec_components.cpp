// The components' codec (catalog section 1) on arbitrary bytes. With the first byte even the
// rest is the section as it lies in the package; odd, the rest is one component's record, which
// the fuzzer compresses into a section of one component, so that mutations reach the record's
// fields rather than break its zlib stream.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "RoundTrip.h"
#include "package/CatalogComponents.h"
#include "package/unZLIB.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string section =
      data[0] & 1 ? std::string(1, '\x01') + vantro::CompressedString(rest) : std::string(rest);
  vantro::fuzz::CheckRoundTrip(
      section, [](vantro::TPlainReader& reader) { return vantro::DecodeComponents(reader); },
      [](const std::vector<vantro::TComponentRecord>& components) {
        return vantro::EncodeComponents(components);
      });
  return 0;
}
