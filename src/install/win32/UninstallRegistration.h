// The uninstall registration in the registry: where the log is, for a later setup of the
// product, and how the system starts the uninstaller.
#pragma once

#include <string_view>

#include "model/InstallLog.h"

namespace vantro {

// Under HKEY_LOCAL_MACHINE (keys created when missing, REG_SZ values stored with their
// terminating zero): the builder key's value named productName = logPath, and the product's
// uninstall key's "DisplayName" = productTitle and "UninstallString" = the uninstaller's path, a
// blank and the log path in double quotes. Beside them the details for the system's list of
// installed programs (kRegistrationDetails): the texts given that are not empty, EstimatedSize,
// NoModify and NoRepair (1) and QuietUninstallString; a detail given empty is removed, as an
// earlier release may have written it. Adds the registry line of every value, written or removed,
// to registryLog. Reports nothing: a value that cannot be written stays missing while its line is
// logged.
void RegisterUninstall(std::string_view productName, std::string_view productTitle,
                       std::string_view uninstallerPath, std::string_view logPath,
                       const TRegistrationDetails& details, TRegistryLog& registryLog);

}  // namespace vantro
