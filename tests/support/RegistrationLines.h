// The registry lines that every run records for the product's uninstall key (key with its root,
// "HKEY_LOCAL_MACHINE\...\Uninstall\Product"), in the order the log sorts them: DisplayName and
// UninstallString, and the details the system's list of installed programs shows.
#pragma once

#include <string>
#include <vector>

namespace vantro::support {

inline std::vector<std::string> UninstallKeyLines(const std::string& key) {
  std::vector<std::string> lines;
  for (const char* name : {"DisplayIcon", "DisplayName", "DisplayVersion", "EstimatedSize",
                           "HelpLink", "InstallDate", "InstallLocation", "NoModify", "NoRepair",
                           "Publisher", "QuietUninstallString", "UninstallString", "URLInfoAbout"})
    lines.push_back(key + "\t" + name);
  return lines;
}

}  // namespace vantro::support
