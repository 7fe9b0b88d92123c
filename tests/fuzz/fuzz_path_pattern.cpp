// The source folders' glob patterns and the check of stored names, on any bytes: a pattern and a
// path separated by the first zero byte.
#include <cstddef>
#include <cstdint>
#include <string>

#include "shared/Exceptions.h"
#include "vantroit/writer/SourceTree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const size_t zero = bytes.find('\0');
  const std::string pattern = bytes.substr(0, zero);
  const std::string path = zero == std::string::npos ? pattern : bytes.substr(zero + 1);
  try {
    const vantroit::TPathPattern glob(pattern);
    // A pattern without wildcards matches exactly itself.
    if (pattern.find_first_of("*?[") == std::string::npos &&
        pattern.find('/') != std::string::npos && glob.Matches(pattern) != true)
      __builtin_trap();
    (void)glob.Matches(path);
  } catch (const vantro::EConvertError&) {
  }
  try {
    const std::string name = vantroit::StoredName(path, vantroit::MaxStoredFileName);
    if (name.empty() || name.size() > vantroit::MaxStoredFileName) __builtin_trap();
  } catch (const vantro::EConvertError&) {
  }
  return 0;
}
