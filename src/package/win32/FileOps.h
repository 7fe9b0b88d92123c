// The file-system operations shared by the start-up and the installation run: creating folder
// paths, removing emptied folders, and deleting or replacing files that are in use at the next
// restart. The restart operations use the system's delayed-move service and fall back on the
// "Rename" section of WININIT.INI where the system has none.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "package/UITexts.h"
#include "shared/win32/Handles.h"

namespace vantro {

// Creates the file or empties the one there, for writing and for us alone; empty when the system
// refuses.
TFileHandle CreateForWriting(const std::string& path);
// Writes all of data to the file; a failure raises EInOutError for path, a short write the one
// for a full disk.
void WriteAll(const TFileHandle& file, const std::string& path, const void* data, size_t count);

// The file time (UTC) of a packed DOS date-time in local time, as the package's file table holds
// them; none when it names no time.
std::optional<FILETIME> DosFileTime(uint32_t dosDate);

// Deletes the file now; a file in use (the running program's own file, say) is deleted at the
// next restart instead. Nothing happens when no file is there. After a deletion, its folder and
// every parent that becomes empty are removed, up to keptFolders (see RemoveEmptyFolders).
// Reports nothing: every failure ends the attempt. winInitPath names WININIT.INI; when empty,
// the one in the Windows folder is used.
void DeleteAtRestart(const std::string& path, const std::string& winInitPath,
                     const std::vector<std::string>& keptFolders = {});

// Removes the folder (a path ending in "\"), then its parent, and so on up to the first folder
// that cannot be removed (not empty, in use, or a drive root) or that is one of keptFolders or a
// parent of one. The run keeps the system's folders so: an empty StartUp or Desktop folder was
// there before the product and stays when the product's last file in it goes.
void RemoveEmptyFolders(std::string folder, const std::vector<std::string>& keptFolders = {});

// Makes sure every folder level of path exists, creating the missing ones. The test for an
// existing folder makes it the current folder. A failure raises Exception with UI text 74
// (the path) + "  (" + the reason + ")\r\r" + UI text 70. existing, when given, is a folder
// (ending in "\") that path lies below and that is known to exist: its levels are not tested.
void ForceFolders(const std::string& path, const TUITexts& texts, const std::string& existing = {});

// Creates an empty file with a unique name beginning "vtr" in the target's folder and gives its
// path. Raises EInOutError when no such file can be created.
std::string TemporaryFileBeside(const std::string& target);
// Arranges for temporary to replace target at the next restart: the system's delayed move, else
// a line in the "Rename" section of WININIT.INI under winInitPath (the folder holding it).
void ScheduleReplacement(const std::string& temporary, const std::string& target,
                         const std::string& winInitPath);
// Writes the target's new content into a TemporaryFileBeside it (write is given that file's path)
// and then schedules it to replace the target at the next restart; gives its path. Only a whole
// file is scheduled: when write raises, the temporary file is deleted, nothing is scheduled and
// the error passes on, so that the restart never puts an empty or partial file in the target's
// place.
std::string ReplaceAtRestart(const std::string& target, const std::string& winInitPath,
                             const std::function<void(const std::string& temporary)>& write);

// The folder for extracted files, ending in "\": the system's temporary folder, else the
// program's own folder.
std::string DetermineTempFolder();
// The self-extracting stub starts the engine with TMP and TEMP naming its private folder, so that
// DetermineTempFolder finds that; once it has, this sets them back to what they named for the
// user (kept by the stub in variables of its own, which go too), so that the programs the engine
// starts get the user's own temporary folder, not one that goes when the setup ends. Does nothing
// when the engine was started otherwise.
void RestoreUserTempVariables();
// The rule behind it: a temporary path that the system gave (empty when it gave none) gets a
// trailing "\"; without one, the program's folder is used.
std::string CompleteTempFolder(std::string systemTempPath, const std::string& programFolder);

// The full path of the running program's own file.
std::string ProgramPath();

// The system's delayed-move service. A test swaps it to reach the WININIT.INI fallback, the
// path of systems without the service; nullptr restores the system's. Gives the previous one.
using TMoveFileExA = BOOL(WINAPI*)(LPCSTR existing, LPCSTR newName, DWORD flags);
TMoveFileExA OverrideMoveFileEx(TMoveFileExA replacement);

}  // namespace vantro
