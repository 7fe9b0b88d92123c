// The classes root of the registry behind the file type registration, and the phase's loop.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "install/FileTypes.h"

namespace vantro {

// Keys below HKEY_CLASSES_ROOT. String values are REG_SZ, stored with their terminating zero.
class TClassesRootRegistry : public TClassesRegistry {
 public:
  std::unique_ptr<TClassesKey> Open(const std::string& name) override;
  std::unique_ptr<TClassesKey> Create(const std::string& name) override;
};

// Tells the shell that associations changed, so that it shows the new icons without a restart.
void NotifyAssociationsChanged();

// Registers the types in order and hands each outcome to onType (index, outcome) as soon as it is
// made, so that the log gets every record written before an error escapes. The shell is told
// once, at the end, also when an error ends the loop early.
void RegisterFileTypes(const std::vector<TFileTypeRequest>& types,
                       const std::function<void(size_t, const TFileTypeOutcome&)>& onType);

}  // namespace vantro
