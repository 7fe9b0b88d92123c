// The shortcut component: the eight properties of a shell shortcut, saved as a ".lnk" file
// through the shell's link object. COM must be initialised on the calling thread
// (TComInitialization, held by the program entry).
#pragma once

#include <cstdint>
#include <string>

#include "ui/Controls.h"

namespace vantro {

class TShellLink : public ui::TObject {
 public:
  std::string Arguments;
  std::string Description;
  uint16_t HotKey = 0;   // the shell's hot-key encoding; 0 = none
  std::string IconPath;  // empty: the target's own icon
  int IconIndex = 0;
  std::string Path;
  int ShowCmd = 0;
  std::string WorkingDirectory;

  // Writes the shortcut to fileName (its first 260 characters). Raises Exception with
  // "Cannot create IShellLink", "Cannot create IPersistFile" or "Cannot save " + fileName.
  void SaveToFile(const std::string& fileName) const;
};

// The most characters of a file name the save call is given.
inline constexpr size_t kShellLinkMaxName = 260;

}  // namespace vantro
