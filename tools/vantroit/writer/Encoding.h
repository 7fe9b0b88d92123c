// The settings script's encoding, as package/SettingsScript.h reads it.
#pragma once

#include <string>

#include "package/SettingsScript.h"

namespace vantroit {

// The settings script: each field ended by the byte 12, the flag character after the folder
// group (or the background group when useBackground). ReleaseDate is written as it is. A field
// holding the byte 12 raises vantro::EConvertError naming the field.
std::string EncodeScript(const vantro::TScriptFields& fields, bool useBackground);

}  // namespace vantroit
