// What the uninstaller and an update may touch. A log is outside input: whatever it says, they
// remove only single files named by a full local path in the form the system itself spells it,
// registry values and keys below the containers other programs' entries live in, and folders and
// keys that they emptied themselves. These decisions are pure; the file system's side (short
// names, links) is model/win32/LoggedFiles.h, and uninstall/win32/Removal.h carries them out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/InstallLogReader.h"

namespace vantro {

enum class TRefusal {
  None,
  NotAbsolute,     // no drive letter and "\"
  Wildcard,        // "*" or "?" in the path
  DotComponent,    // a "." or ".." component, which could lead out of where it seems to be
  Folder,          // ends in "\", or is a folder on the disk
  DevicePath,      // "\\.\", "\\?\", a network path, or a device name (CON, NUL, COM1, ...)
  Stream,          // ":" after the drive: an alternate data stream
  NotCanonical,    // a name the system spells otherwise: trailing dots or blanks, control
                   // characters, a short name that does not expand, a name that does not round-trip
  OutsideFolders,  // not inside a folder of the installation, or reached through a link
  NotRegistryLine,
  UnknownRoot,     // a root other than HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER
  EmptyComponent,  // "\\" inside a key path, or a key path ending in "\"
  RootKey,         // the root itself
  TopLevelKey,     // "*" on a key directly under a root ("HKEY_LOCAL_MACHINE\Software")
  SystemKey,       // "*" on a key that other programs' entries live in, or one of its parents
  NotAuthentic,    // the log is not the one the installation wrote
};

// A short English reason, for the uninstaller's report of what it left.
const char* RefusalText(TRefusal refusal);

// A line of the files section: refused unless it names one file by its full local path, in the
// one spelling the system gives it back (no device or network path, no stream, no trailing dot
// or blank). Whether the path is a folder on the disk, a short name or reached through a link is
// the file system's check (model/win32/LoggedFiles.h). The uninstaller and an update's obsolete
// files both ask this.
TRefusal RefuseFilePath(std::string_view path);

// Whether path lies inside folder (a folder path, with or without its trailing "\"), comparing
// without regard to case; a folder is not inside itself.
bool IsInsideFolder(std::string_view path, std::string_view folder);

// A line of the registry section. A value line may name a value of any key below a root; a
// whole-key line ("*") must name a key at least two levels below its root that MayRemoveEmptyKey
// allows: never a well-known container (Software\Classes and its CLSID, Interface, TypeLib and
// AppID, the Uninstall, App Paths, Run and SharedDLLs keys, Software\Wow6432Node,
// Software\Policies, the builder's key, ...) nor one of its parents, and nothing inside
// Software\Microsoft or SYSTEM but a product's own key below one of those containers.
struct TRegistryTarget {
  TRefusal Refusal = TRefusal::None;
  TRegistryLineParts Parts;  // Root as the predefined key's name, in upper case
};
TRegistryTarget RefuseRegistryLine(std::string_view line);

// Whether a key emptied on the way up (a subkey path below the root named "HKEY_LOCAL_MACHINE" or
// "HKEY_CURRENT_USER") may be removed, and whether a "*" line may remove a key as a whole: never a
// key at the first level, never a container that other programs' entries live in under that
// root nor one of its parents, and nothing inside the system's own trees but a key below such a
// container.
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

// The count a file gets under the system's shared-file counters, from the value found there
// (none when there is no value or no key). A file without a count gets 1, or 2 when a file was
// at its path before this run (an earlier user that never counted itself): counting the file
// this run placed as an earlier user would keep every shared file forever. A file with a count
// is shared wherever it is and gets count + 1, at least 2 (and no more than the largest DWORD).
// The count is written only when Shared is set.
// ownedBefore: the product's own earlier installation (its authentic log) lists the file. Its use
// is counted already: a count stays as it is (one product, one count), and a file without one
// gets 1, never 2 for the earlier copy that was its own.
struct TSharedCount {
  bool Shared = false;
  uint32_t Count = 0;
};
TSharedCount CountSharedUse(std::optional<uint32_t> value, bool folderShared, bool existedBefore,
                            bool ownedBefore = false);

// A value that a file type record says was changed: put back what was there before the first
// installation, or remove it when nothing was. A value the record shows unchanged (before and
// set alike) is not the installation's to restore; a value that no longer holds what the
// installation set was changed since by someone else. Both are left as they are.
enum class TRestore { Leave, SetBefore, Delete };
TRestore RestoreValue(const std::optional<std::string>& current, std::string_view setByInstall,
                      std::string_view before);

}  // namespace vantro
