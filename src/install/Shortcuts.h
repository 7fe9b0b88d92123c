// What the run's shortcuts phase does with one shortcut record: whether it is written at all,
// the eight properties it gets, the folder made for it and the file it is saved as.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "install/RunLists.h"

namespace vantro {

// One shortcut as the run knows it, its file numbers resolved to installed paths.
struct TShortcutRequest {
  std::string TargetPath;    // installed path of the target; empty: not installed in this run
  bool HasIconFile = false;  // the record names an icon file
  std::string IconFilePath;  // installed path of that icon file; empty: not installed
  int IconIndex = 0;
  std::string LinkPath;  // the catalog's path of the ".lnk" file, named after the target
  std::string LinkName;  // when not empty, the file's name instead (without ".lnk")
  std::string Description;
  std::string Arguments;
};

struct TShortcutPlan {
  std::string Path;
  std::string Arguments;
  std::string Description;
  std::string WorkingDirectory;  // the target's folder, ending in "\"
  std::string IconPath;          // empty: the target's own icon
  int IconIndex = 0;
  std::string Folder;    // the folder to create: that of the catalog's LinkPath
  std::string LinkPath;  // the file to save, in that folder
};

// The request for a shortcut record of the run: file numbers looked up in installedPaths (a
// number beyond the table counts as not installed).
TShortcutRequest ShortcutRequest(const TShortcutData& shortcut,
                                 const std::vector<std::string>& installedPaths);

// Nothing when the target was not installed in this run: no shortcut, no log line.
std::optional<TShortcutPlan> PlanShortcut(const TShortcutRequest& shortcut);

}  // namespace vantro
