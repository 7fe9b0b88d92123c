// The facts the run's file decisions ask of an existing file, from the file itself: its
// attributes, last write time and version resource.
#pragma once

#include "install/FileDecision.h"

namespace vantro {

class TWin32ExistingFiles final : public TExistingFiles {
 public:
  // From the attributes, which the system reads without opening the file.
  TPathFacts PathFacts(const std::string& path) override;
  bool FileExists(const std::string& path) override;
  // The last write time in local time as a packed DOS date-time; -1 for a missing file, a
  // folder, or a time the DOS form cannot hold (before 1980).
  int32_t FileAge(const std::string& path) override;
  std::optional<TFileVersion> FileVersion(const std::string& path) override;
  // Reading only, letting others read and write.
  std::unique_ptr<TByteSource> OpenRead(const std::string& path) override;
};

}  // namespace vantro
