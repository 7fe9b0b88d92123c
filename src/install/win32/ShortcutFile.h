// Writes one planned shortcut through the setup window's shortcut component.
#pragma once

#include <string>

#include "install/Shortcuts.h"
#include "install/win32/ShellLink.h"
#include "package/UITexts.h"

namespace vantro {

// Copies the plan's properties into link (its HotKey and ShowCmd stay as they are), creates the
// plan's folder and saves the shortcut; gives the path saved, for the log and InstalledFiles.
// Raises the folder's error (with the UI texts) or one of SaveToFile's.
std::string WriteShortcut(const TShortcutPlan& plan, TShellLink& link, const TUITexts& texts);

}  // namespace vantro
