#include "install/Shortcuts.h"

#include "shared/VantroTypes.h"

namespace vantro {

namespace {

std::string InstalledPath(uint16_t file, const std::vector<std::string>& installedPaths) {
  return file < installedPaths.size() ? installedPaths[file] : std::string();
}

}  // namespace

TShortcutRequest ShortcutRequest(const TShortcutData& shortcut,
                                 const std::vector<std::string>& installedPaths) {
  TShortcutRequest request;
  request.TargetPath = InstalledPath(shortcut.Target, installedPaths);
  request.HasIconFile = shortcut.IconFile != kNoFile;
  if (request.HasIconFile) request.IconFilePath = InstalledPath(shortcut.IconFile, installedPaths);
  request.IconIndex = shortcut.IconIndex;
  request.LinkPath = shortcut.LinkPath;
  request.LinkName = shortcut.LinkName;
  request.Description = shortcut.Description;
  request.Arguments = shortcut.Arguments;
  return request;
}

std::optional<TShortcutPlan> PlanShortcut(const TShortcutRequest& shortcut) {
  if (shortcut.TargetPath.empty()) return std::nullopt;
  TShortcutPlan plan;
  plan.Path = shortcut.TargetPath;
  plan.Arguments = shortcut.Arguments;
  plan.Description = shortcut.Description;
  plan.WorkingDirectory = ExtractFilePath(shortcut.TargetPath);
  // An icon file that this run did not install falls back on the target's first icon.
  if (!shortcut.HasIconFile) {
    plan.IconIndex = shortcut.IconIndex;
  } else if (!shortcut.IconFilePath.empty()) {
    plan.IconPath = shortcut.IconFilePath;
    plan.IconIndex = shortcut.IconIndex;
  }
  plan.Folder = ExtractFilePath(shortcut.LinkPath);
  plan.LinkPath =
      shortcut.LinkName.empty() ? shortcut.LinkPath : plan.Folder + shortcut.LinkName + ".lnk";
  return plan;
}

}  // namespace vantro
