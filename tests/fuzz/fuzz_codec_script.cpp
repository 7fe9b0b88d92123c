// The settings script's codec on arbitrary bytes, with and without the background's fields: the
// fields ReadScriptFields finds, EncodeScript writes back. The first byte chooses the background.
#include <cstddef>
#include <cstdint>
#include <string>

#include "RoundTrip.h"
#include "package/SettingsScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool background = data[0] & 1;
  const auto decode = [background](vantro::TPlainReader& reader) {
    vantro::TSettingsScript script(reader.ReadBytes(static_cast<size_t>(reader.BytesLeft())));
    return vantro::ReadScriptFields(script, background);
  };
  const auto encode = [background](const vantro::TScriptFields& fields) {
    return vantro::EncodeScript(fields, background);
  };
  vantro::fuzz::CheckRoundTrip(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1),
                               decode, encode);
  return 0;
}
