// The folders the user settles on the folder page, stored into the model. What is stored must
// hold for the run: a folder that the installation puts something into needs a full path, or its
// files, the log and the uninstall registration would land wherever the current folder is.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/Catalog.h"
#include "model/Folders.h"

namespace vantro {

// Stores texts[i] as the Path of special folder i (as typed, a leading placeholder kept, without
// trailing "\"), then re-expands the component folders. A folder the catalog uses must then
// expand to a full path; when one does not, every Path is put back as it was and the index of
// the first such folder comes back. texts holds one text per special folder.
std::optional<size_t> StoreFolderPaths(TInstallFolders& folders, TCatalog& catalog,
                                       const std::vector<std::string>& texts);

// What the folder page says when it refuses a path: the row's caption without its access key.
std::string FolderRefusalText(const std::string& caption);

}  // namespace vantro
