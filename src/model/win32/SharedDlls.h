// The system's shared-file counters: a DWORD value per file path under
// HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\SharedDLLs, counting the
// installations that use the file.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "model/RemovalRules.h"
#include "shared/win32/Handles.h"

namespace vantro {

inline constexpr char kSharedDllsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

class TSharedDlls {
 public:
  // Opens the key under HKEY_LOCAL_MACHINE with full access, without creating it; when it does
  // not open, nothing is counted.
  // The key's values are read once here, so that the counting of each file of a run costs no
  // trip to the registry; a key holding a name that is not plain ASCII is asked value by value,
  // since only the registry knows how it folds such names.
  explicit TSharedDlls(const char* keyPath = kSharedDllsKey);
  bool IsOpen() const { return static_cast<bool>(Key); }
  void Close() {
    Key.Reset();
    Known.reset();
  }

  // The count of the file: the value's four bytes; none when the value is missing, holds
  // another number of bytes, or the key is not open.
  std::optional<uint32_t> Read(const std::string& path) const;
  // Writes the count as a REG_DWORD; false when it could not be written.
  bool Write(const std::string& path, uint32_t count);

  // Removes the file's count; false when it could not be removed.
  bool Remove(const std::string& path);

  // One copy entry's counting: reads its count, applies CountSharedUse and writes the result
  // back when the file is shared. Gives what was decided.
  TSharedCount Count(const std::string& path, bool folderShared, bool existedBefore,
                     bool ownedBefore = false);

  // An earlier installation's file that this one no longer has: its use by the product ends
  // (ReleaseSharedFile). A file another installation still counts gets its count lowered and
  // stays; the last user's count goes. Gives whether the file is to be removed.
  bool Release(const std::string& path);

 private:
  void ReadAll();
  TRegistryKey Key;
  // The four-byte values by upper-case name, when every name of the key is plain ASCII.
  std::optional<std::map<std::string, uint32_t>> Known;
};

}  // namespace vantro
