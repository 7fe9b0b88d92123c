// The file table's codec (catalog section 2) on arbitrary bytes. The first byte is the number of
// support files before the table. With the second byte even the rest is the section as it lies
// in the package; odd, the next byte n is the length of the file names' text, which the fuzzer
// compresses, and the rest is the tables.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "RoundTrip.h"
#include "package/CatalogFileTable.h"
#include "package/unZLIB.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const size_t extracted = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  std::string section(rest);
  if (data[1] & 1) {
    const size_t length = std::min<size_t>(static_cast<uint8_t>(rest[0]), rest.size() - 1);
    section =
        vantro::CompressedString(rest.substr(1, length)) + std::string(rest.substr(1 + length));
  }
  vantro::fuzz::CheckRoundTrip(
      section,
      [extracted](vantro::TPlainReader& reader) {
        return vantro::DecodeFileTable(reader, extracted);
      },
      [](const vantro::TFileTable& table) { return vantro::EncodeFileTable(table); });
  return 0;
}
