// The settings script reader and the access-key stripping of its texts, with and without
// double-byte rules.
#include <cstddef>
#include <cstdint>
#include <string>

#include "package/SettingsScript.h"
#include "shared/AnsiText.h"
#include "support/DoubleByteRules.h"

namespace {

using vantro::testsupport::TDoubleByteRules;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (const bool background : {false, true}) {
    vantro::TSettingsScript script(bytes);
    const vantro::TScriptFields fields = vantro::ReadScriptFields(script, background);
    if (script.ScriptPos > bytes.size() + 1) __builtin_trap();
    // Reading on past the end stays within the script.
    script.ReadScriptField();
    script.ReadScriptFlags();
    if (script.ScriptPos > bytes.size() + 1) __builtin_trap();
    (void)fields;
  }
  static const TDoubleByteRules doubleByte;
  vantro::StripAccelerators(bytes);
  vantro::SetAnsiRules(&doubleByte);
  const std::string stripped = vantro::StripAccelerators(bytes);
  vantro::SetAnsiRules(nullptr);
  if (stripped.size() > bytes.size()) __builtin_trap();
  return 0;
}
