// The settings script: a run of text fields, each ended by the byte 12 (form feed), with one
// flag character (no terminator) after the folder group, or after the background group when the
// package uses the background:
//   PublisherName, publisher web address, ProductName, product web address, ProductVersion,
//   ReleaseDate (days since 30 December 1899, decimal), information line,
//   icon file, readme file, licence file, support DLL file,
//   application folder, common application folder, application menu folder,
//   [background image file, top caption, bottom caption]   only with UseBackground
//   IdentityFlags                                          one character
// It is read once, whole, into TScriptFields: the parts of the setup that use a field take it
// from there by name, so none depends on the order in which the others read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "package/PackageFormat.h"

namespace vantro {

inline constexpr char ScriptFieldTerminator = kFieldEndMark;

class TSettingsScript {
 public:
  TSettingsScript() = default;
  explicit TSettingsScript(std::string script) : Script(std::move(script)) {}

  // Returns the next field and leaves ScriptPos on its terminator. A field without a terminator
  // ends with the script; past the end every field is empty. Nothing beyond the script is read.
  std::string ReadScriptField();
  // Returns the next single character as the byte IdentityFlags; 0 past the end of the script.
  uint8_t ReadScriptFlags();

  std::string Script;
  // 1-based index of the last character consumed; 0 before the first read.
  size_t ScriptPos = 0;
};

// Every field of a script in one record (package/PackageFormat.h), read in the engine's order:
// what the setup reads at its start (and vantroit inspect and extract).
TScriptFields ReadScriptFields(TSettingsScript& script, bool useBackground);
// The script that ReadScriptFields reads these fields from: each text field ended by the byte
// 12, the background group only with useBackground, then the flag character. ReleaseDate is
// written as it is. A field holding the byte 12 raises EConvertError naming the field.
std::string EncodeScript(const TScriptFields& fields, bool useBackground);

// Returns the text without its access-key markers. Through the active ANSI rules: a double-byte
// character is passed over whole; on a system with double-byte support, a parenthesised access
// key "(&K)" goes as a whole, elsewhere only its "&".
std::string StripAccelerators(std::string_view text);

}  // namespace vantro
