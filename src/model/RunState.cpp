#include "model/RunState.h"

#include "shared/AnsiText.h"

namespace vantro {

const TEarlierFileTypeAction* TEarlierFileType::FindAction(std::string_view verb) const {
  const std::string key = AnsiLowerCase(verb);
  for (const TEarlierFileTypeAction& action : Actions)
    if (action.Verb == key) return &action;
  return nullptr;
}

void TRunState::Reset(const TCatalog& catalog) {
  InstalledBefore.assign(catalog.Components.size(), 0);
  EarlierFileTypes.clear();
  LogPath.clear();
  ObsoleteFiles.reset();
  EarlierFolders.clear();
  RegistryLog.reset();
  InstalledPaths.assign(catalog.FileCount(), std::string());
}

const TEarlierFileType* TRunState::EarlierFileType(const TFileType& type) const {
  for (const TEarlierFileType& earlier : EarlierFileTypes)
    if (earlier.Type == &type) return &earlier;
  return nullptr;
}

}  // namespace vantro
