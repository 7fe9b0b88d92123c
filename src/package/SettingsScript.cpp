#include "package/SettingsScript.h"

#include "shared/AnsiText.h"
#include "shared/Exceptions.h"

namespace vantro {

std::string TSettingsScript::ReadScriptField() {
  const size_t length = Script.size();
  if (ScriptPos >= length) {
    ScriptPos = length + 1;
    return {};
  }
  const size_t start = ScriptPos + 1;  // 1-based
  ScriptPos = start;
  while (ScriptPos <= length && Script[ScriptPos - 1] != ScriptFieldTerminator) ++ScriptPos;
  return Script.substr(start - 1, ScriptPos - start);
}

uint8_t TSettingsScript::ReadScriptFlags() {
  if (ScriptPos >= Script.size()) {
    ScriptPos = Script.size() + 1;
    return 0;
  }
  ++ScriptPos;
  return static_cast<uint8_t>(Script[ScriptPos - 1]);
}

TScriptFields ReadScriptFields(TSettingsScript& script, bool useBackground) {
  TScriptFields f;
  for (const TScriptField& field : kScriptFields)
    if (useBackground || !field.BackgroundOnly) f.*field.Field = script.ReadScriptField();
  f.IdentityFlags = script.ReadScriptFlags();
  return f;
}

std::string EncodeScript(const TScriptFields& f, bool useBackground) {
  std::string script;
  for (const TScriptField& field : kScriptFields) {
    if (!useBackground && field.BackgroundOnly) continue;
    const std::string& value = f.*field.Field;
    if (value.find(ScriptFieldTerminator) != std::string::npos)
      throw EConvertError("The script field " + std::string(field.Name) +
                          " holds the character 12, which ends a field");
    script += value;
    script += ScriptFieldTerminator;
  }
  script += static_cast<char>(f.IdentityFlags);
  return script;
}

std::string StripAccelerators(std::string_view text) {
  const TAnsiRules& rules = AnsiRules();
  std::string s(text);
  // i is 1-based, as the rule is stated: s[i - 1] is the character at i.
  for (size_t i = 1; i <= s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i - 1]);
    if (rules.IsLeadByte(c)) {
      ++i;
    } else if (c == '&') {
      if (rules.HasLeadBytes() && i > 1 && s.size() - i >= 2 && s[i - 2] == '(' && s[i + 1] == ')')
        s.erase(i - 2, 4);
      else
        s.erase(i - 1, 1);
    }
  }
  return s;
}

}  // namespace vantro
