// The package's files through the Win32 API, as Setup.exe reads them.
#pragma once

#include "package/ByteSource.h"

namespace vantro {

class TWin32FileSystem final : public TPackageFileSystem {
 public:
  // True for an existing file (not a folder).
  bool FileExists(const std::string& path) override;
  // CreateFileA for reading, sharing read and write, the file must exist; failures raise
  // EInOutError with the system's code and message.
  std::unique_ptr<TByteSource> OpenRead(const std::string& path) override;
};

}  // namespace vantro
