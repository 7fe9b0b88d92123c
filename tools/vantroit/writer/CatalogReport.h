// The catalog part of `vantroit inspect`: the seven sections as the engine reads them, under
// fixed keys: Components, FileNames, Files, Folders, RegistryData, RegistryDataHex, FileTypes,
// CompletionFlags, RunFile, RunParams, LogCommandFile, LogCommandParams, UninstallShortcut.
#pragma once

#include <string>
#include <vector>

#include "package/PlainReader.h"
#include "vantroit/writer/PackageReport.h"

namespace vantroit {

// Reads the catalog from the reader's position into json. supportNames are the package names
// of the support files, in extraction order. A damaged catalog raises EPackageError.
void InspectCatalog(vantro::TPlainReader& reader, const std::vector<std::string>& supportNames,
                    TJson& json);

}  // namespace vantroit
