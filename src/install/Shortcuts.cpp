#include "install/Shortcuts.h"

#include "shared/VantroTypes.h"

namespace vantro {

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
