// The window side of the missing-volume prompt: a message box over the main window.
#pragma once

#include <windows.h>

#include "package/PackageFile.h"

namespace vantro {

// A prompt that shows its text in a message box owned by the window, titled with the window's
// caption at the time it shows, with OK (look again) and Cancel (give up; also Esc and closing
// the box) and no icon.
TVolumePrompt MessageBoxVolumePrompt(HWND owner);

}  // namespace vantro
