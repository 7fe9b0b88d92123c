// What the uninstaller may touch. A log is outside input: whatever it says, the uninstaller
// removes only single files named by full path, registry values and keys below the first level
// of the two roots a package writes to, and folders and keys that it emptied itself. These
// decisions are pure; uninstall/win32/Removal.h carries them out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "install/InstallLogReader.h"

namespace vantro {

enum class TRefusal {
  None,
  NotAbsolute,   // no drive letter and "\", no "\\server\share\"
  Wildcard,      // "*" or "?" in the path
  DotComponent,  // a "." or ".." component, which could lead out of where it seems to be
  Folder,        // ends in "\", or is a folder on the disk
  NotRegistryLine,
  UnknownRoot,     // a root other than HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER
  EmptyComponent,  // "\\" inside a key path, or a key path ending in "\"
  RootKey,         // the root itself
  TopLevelKey,     // "*" on a key directly under a root ("HKEY_LOCAL_MACHINE\Software")
  SystemKey,       // "*" on a key that other programs' entries live in, or one of its parents
};

// A short English reason, for the uninstaller's report of what it left.
const char* RefusalText(TRefusal refusal);

// A line of the files section: refused unless it names one file by its full local or network
// path. Whether the path is a folder on the disk is the caller's check.
TRefusal RefuseFilePath(std::string_view path);

// A line of the registry section. A value line may name a value of any key below a root; a
// whole-key line ("*") must name a key at least two levels below its root that MayRemoveEmptyKey
// allows.
struct TRegistryTarget {
  TRefusal Refusal = TRefusal::None;
  TRegistryLineParts Parts;  // Root as the predefined key's name, in upper case
};
TRegistryTarget RefuseRegistryLine(std::string_view line);

// Whether a key emptied on the way up (a subkey path below the root named "HKEY_LOCAL_MACHINE" or
// "HKEY_CURRENT_USER") may be removed: never a key at the first level, and never the system keys
// that other programs' entries live in under that root, nor one of their parents.
bool MayRemoveEmptyKey(std::string_view root, std::string_view subKey);

// The parents of subKey from the nearest up, each as a full subkey path ("A\B\C" gives "A\B",
// "A").
std::vector<std::string> ParentKeys(std::string_view subKey);

// Whether an emptied folder (no trailing "\") may be removed: never a drive or share root, and
// never one of the folders that existed before (the system's folders), nor one of their parents.
bool MayRemoveFolder(std::string_view folder, const std::vector<std::string>& keptFolders);

// The folder of a path and each parent below its root, nearest first ("C:\A\B\f" gives "C:\A\B",
// "C:\A").
std::vector<std::string> ParentFolders(std::string_view path);

// A shared file's count at uninstall: a file without a count belongs to this installation alone;
// one with a count is removed only when this was its last user, and the count goes with it.
struct TSharedRelease {
  bool RemoveFile = true;
  bool DeleteCount = false;
  std::optional<uint32_t> NewCount;  // the lowered count to write back
};
TSharedRelease ReleaseSharedFile(std::optional<uint32_t> count);

// A value that a file type record says was changed: put back what was there before the first
// installation, or remove it when nothing was. A value that no longer holds what the
// installation set was changed since by someone else, and is left as it is.
enum class TRestore { Leave, SetBefore, Delete };
TRestore RestoreValue(const std::optional<std::string>& current, std::string_view setByInstall,
                      std::string_view before);

}  // namespace vantro
