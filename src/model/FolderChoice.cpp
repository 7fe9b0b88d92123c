#include "model/FolderChoice.h"

#include <stdexcept>

#include "package/SettingsScript.h"

namespace vantro {

std::optional<size_t> StoreFolderPaths(TInstallFolders& folders, TCatalog& catalog,
                                       const std::vector<std::string>& texts) {
  TSpecialFolderList& list = folders.SpecialFolders;
  if (texts.size() != list.Count())
    throw std::invalid_argument("StoreFolderPaths: one text per special folder");
  std::vector<TSpecialFolder> before;
  for (size_t i = 0; i < list.Count(); ++i) {
    before.push_back(list.Folder(i));
    list.Folder(i).Path = TrimFolderPath(texts[i]);
    list.Folder(i).Typed = true;
  }
  // Checked once all are stored: a folder may name another ("%APPFOLDER%\Data").
  for (size_t i = 0; i < list.Count(); ++i) {
    if (!catalog.UsesFolder(folders, list.Name(i))) continue;
    if (IsFullFolderPath(folders.ExpandPlaceholder(list.Name(i)))) continue;
    for (size_t j = 0; j < list.Count(); ++j) list.Folder(j) = before[j];
    return i;
  }
  catalog.ReexpandComponentFolders(folders);
  return std::nullopt;
}

std::string FolderRefusalText(const std::string& caption) {
  return "The folder \"" + StripAccelerators(caption) +
         "\" needs a full path, such as C:\\Program Files\\Product.";
}

}  // namespace vantro
