// The installation log's file on disk, as the byte sink its writer hands lines to.
#pragma once

#include <string>
#include <string_view>

#include "model/InstallLog.h"
#include "shared/Sha256.h"
#include "shared/win32/Handles.h"

namespace vantro {

// The log's digest (SHA-256) is taken of the bytes as they are written, not read back from a
// file that others may write to meanwhile.
class TLogFile final : public TLogSink {
 public:
  enum class TCreate { Truncate, New };
  // Creates the file, truncating an existing one (or, with New, failing when one exists).
  // Failures (a write-protected folder, a folder of that name) raise EInOutError with the
  // system's code and the path.
  explicit TLogFile(const std::string& path, TCreate create = TCreate::Truncate);
  void Write(std::string_view bytes) override;
  void Close() override;
  const std::string& Path() const { return FilePath; }
  // The digest of every byte written, as 64 hexadecimal digits; set once Close succeeded.
  const std::string& Digest() const { return DigestHex; }

 private:
  [[noreturn]] void Raise() const;
  std::string FilePath;
  TFileHandle File;
  TSha256 Sha;
  std::string DigestHex;
};

// The whole text of an existing log, for ReadInstallLog. A log that cannot be opened or read
// raises EInOutError with the system's code and the path.
std::string ReadLogText(const std::string& path);

}  // namespace vantro
