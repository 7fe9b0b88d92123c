#include "install/win32/ShortcutFile.h"

#include "package/win32/FileOps.h"

namespace vantro {

std::string WriteShortcut(const TShortcutPlan& plan, TShellLink& link, const TUITexts& texts) {
  link.Description = plan.Description;
  link.Arguments = plan.Arguments;
  link.Path = plan.Path;
  link.WorkingDirectory = plan.WorkingDirectory;
  link.IconPath = plan.IconPath;
  link.IconIndex = plan.IconIndex;
  ForceFolders(plan.Folder, texts);
  link.SaveToFile(plan.LinkPath);
  return plan.LinkPath;
}

}  // namespace vantro
