// The file system's side of what an uninstall or an update removes. A path from a log is made
// canonical before it is compared or deleted (the pure rules of model/RemovalRules.h, a full path
// that round-trips, short names expanded), and a file is deleted through a handle that did not
// follow a link, once the system has said where that handle really lies.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "model/RemovalRules.h"

namespace vantro {

// A path in the one spelling the system gives it, or why it has none.
struct TCanonicalPath {
  TRefusal Refusal = TRefusal::None;
  std::string Path;  // set when Refusal is None
};

// RefuseFilePath's rules, then GetFullPathNameA must give the same text back (without regard to
// case), and the short names of the part that exists are expanded to long ones.
TCanonicalPath CanonicalFilePath(const std::string& path);
// The same for a folder (one trailing "\" is dropped first); empty when it has no canonical
// spelling.
std::string CanonicalFolder(const std::string& folder);

// Where files may be deleted from: inside one of Folders, or one of Files exactly. Both hold
// canonical paths.
struct TRemovalPlaces {
  std::vector<std::string> Folders;
  std::vector<std::string> Files;
  bool Allows(const std::string& path) const;
};

enum class TDeleteOutcome {
  Deleted,   // gone now (a link is removed itself, never its target)
  Missing,   // there was nothing of that name
  Outside,   // the handle lies elsewhere than the path says (a link on the way), or not in places
  Folder,    // a folder, not a file
  ReadOnly,  // the read-only attribute keeps it
  InUse,     // the system refused: open without sharing, or a running program
};

// Deletes the file at canonicalPath: opened without following a link at its end
// (FILE_FLAG_OPEN_REPARSE_POINT), the handle's final path checked against places, and deleted
// through that handle, so that a link put in place of a folder on the way leads nowhere.
TDeleteOutcome DeleteLoggedFile(const std::string& canonicalPath, const TRemovalPlaces& places);

// The path the system says an open handle lies at (without "\\?\"); none for a network path
// or when it cannot tell.
std::optional<std::string> FinalPathOf(HANDLE handle);

// Removes an empty folder through a handle whose final path is the folder's own (a link there
// is removed itself). False when it is not empty, is elsewhere, or cannot be removed.
bool RemoveEmptyFolder(const std::string& canonicalFolder);

// One line of a log's files section removed the one way the uninstaller and an update remove
// it, once its canonical path is known and its shared count settled: DeleteLoggedFile, and a
// file in use scheduled for deletion at the next restart (after the same checks).
struct TLoggedFileRemoval {
  enum class TResult { Gone, AtRestart, Left } Result = TResult::Gone;
  const char* Reason = "";  // why it was left
};
TLoggedFileRemoval RemoveLoggedFile(const std::string& canonicalPath, const TRemovalPlaces& places);

// The shell's folders that shortcuts go to (desktop, start menu, programs, startup, send to; the
// user's and the machine's), from the keys the shell keeps them in, canonical.
std::vector<std::string> ShortcutFolders();
// The folders that existed before any installation: the system's own and the shell's folders,
// none of which an uninstaller or an update may remove even when emptied.
std::vector<std::string> SystemFolders();

// The shell's folders of these names (as "Desktop" or "Common Programs"), expanded, as given.
std::vector<std::string> ShellFolderValues(const std::vector<const char*>& names);

}  // namespace vantro
