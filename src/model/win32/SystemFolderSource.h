// The system folders' source on Win32: GetWindowsDirectoryA, GetSystemDirectoryA and registry
// keys opened for querying values.
#pragma once

#include "model/Folders.h"

namespace vantro {

class TWin32SystemFolderSource : public TSystemFolderSource {
 public:
  std::string WindowsDirectory() const override;
  std::string SystemDirectory() const override;
  std::unique_ptr<TKey> OpenKey(TRoot root, const std::string& path) const override;
};

}  // namespace vantro
