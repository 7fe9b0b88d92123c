// The text of an Internet shortcut file (".url"), byte for byte:
//
//   [InternetShortcut]CR LF
//   URL=<url>CR LF
//   IconFile=<installed path of the icon file>CR LF      only with an icon file installed
//   IconIndex=<index in decimal>CR LF                     together with IconFile
#pragma once

#include <string>
#include <vector>

#include "install/RunLists.h"

namespace vantro {

// iconPath is the icon file's installed path, empty when the shortcut names no icon file or that
// file was not installed in this run: the icon lines are then left out.
std::string InternetShortcutText(const std::string& url, const std::string& iconPath,
                                 int iconIndex);

// The text for an Internet shortcut record of the run, its icon file looked up in
// installedPaths (a number beyond the table counts as not installed).
std::string InternetShortcutText(const TURLData& url,
                                 const std::vector<std::string>& installedPaths);

}  // namespace vantro
