#include "vantroit/writer/Encoding.h"

#include "shared/Exceptions.h"

namespace vantroit {

std::string EncodeScript(const vantro::TScriptFields& f, bool useBackground) {
  std::string script;
  for (const vantro::TScriptField& field : vantro::kScriptFields) {
    if (!useBackground && field.BackgroundOnly) continue;
    const std::string& value = f.*field.Field;
    if (value.find(vantro::ScriptFieldTerminator) != std::string::npos)
      throw vantro::EConvertError("The script field " + std::string(field.Name) +
                                  " holds the character 12, which ends a field");
    script += value;
    script += vantro::ScriptFieldTerminator;
  }
  script += static_cast<char>(f.IdentityFlags);
  return script;
}

}  // namespace vantroit
