// The installation log's file on disk, as the byte sink its writer hands lines to.
#pragma once

#include <string>
#include <string_view>

#include "install/InstallLog.h"
#include "shared/win32/Handles.h"

namespace vantro {

class TLogFile final : public TLogSink {
 public:
  // Creates the file, truncating an existing one. Failures (a write-protected folder, a folder
  // of that name) raise EInOutError with the system's code and the path.
  explicit TLogFile(const std::string& path);
  void Write(std::string_view bytes) override;
  void Close() override;
  const std::string& Path() const { return FilePath; }

 private:
  [[noreturn]] void Raise() const;
  std::string FilePath;
  TFileHandle File;
};

// The whole text of an existing log, for ReadInstallLog. A log that cannot be opened or read
// raises EInOutError with the system's code and the path.
std::string ReadLogText(const std::string& path);

}  // namespace vantro
