// Carries out a package's decoded registry data in the registry: the keys it opens or creates,
// the string and DWORD values it writes, and a registry line for every value or key it records.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "package/RegistryData.h"

namespace vantro {

struct TRegistrySink {
  // Expands a leading placeholder of string data (ExpandPlaceholder); names are never expanded.
  std::function<std::string(const std::string&)> Expand;
  // Receives each registry line: key path, TAB, value name as written or "*" for the key.
  std::function<void(const std::string&)> AddRegistryLine;
  // Told the position reached in the block after each record, for the gauge. May be empty.
  std::function<void(size_t)> Progress;
};

// Writes under HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE; records under any other root are read
// over without writing or recording anything. Registry calls report nothing: a key that cannot
// be created leaves its values unwritten, and their lines are still recorded. The predefined
// roots are never closed; every key opened here is.
void WriteRegistryData(const TRegistryData& data, const TRegistrySink& sink);

}  // namespace vantro
