#include "model/win32/LoggedFiles.h"

#include <windows.h>

#include <algorithm>

#include "shared/AnsiText.h"
#include "shared/VantroTypes.h"
#include "shared/win32/Handles.h"

namespace vantro {

namespace {

std::optional<std::string> FullPath(const std::string& path) {
  std::string full(MAX_PATH, '\0');
  for (;;) {
    char* namePart = nullptr;
    const DWORD n = GetFullPathNameA(path.c_str(), DWORD(full.size()), full.data(), &namePart);
    if (n == 0) return std::nullopt;
    if (n < full.size()) {
      full.resize(n);
      return full;
    }
    full.resize(n + 1);
  }
}

// The long form of an existing path; none when it does not exist or cannot be expanded.
std::optional<std::string> LongName(const std::string& path) {
  std::string longer(MAX_PATH, '\0');
  for (;;) {
    const DWORD n = GetLongPathNameA(path.c_str(), longer.data(), DWORD(longer.size()));
    if (n == 0) return std::nullopt;
    if (n < longer.size()) {
      longer.resize(n);
      return longer;
    }
    longer.resize(n + 1);
  }
}

// Short names expanded in the longest part of path that exists; the rest as it is (a name that
// does not exist has no short name to expand).
std::string ExpandShortNames(const std::string& path) {
  std::string head = path, tail;
  while (head.size() > 3) {
    if (const auto expanded = LongName(head)) return *expanded + tail;
    const size_t cut = head.rfind('\\');
    if (cut == std::string::npos || cut < 2) break;
    tail = head.substr(cut) + tail;
    head.resize(cut);
  }
  return path;
}

TFileHandle OpenForDeletion(const std::string& path) {
  return TFileHandle(
      CreateFileA(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

bool MarkForDeletion(HANDLE handle) {
  FILE_DISPOSITION_INFO disposition = {};
  disposition.DeleteFile = TRUE;
  return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                    sizeof disposition) != FALSE;
}

}  // namespace

// The path the system says the handle lies at, without "\\?\"; none for a network path or
// when it cannot tell.
std::optional<std::string> FinalPathOf(HANDLE handle) {
  std::string final(MAX_PATH, '\0');
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleA(handle, final.data(), DWORD(final.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return std::nullopt;
    if (n < final.size()) {
      final.resize(n);
      break;
    }
    final.resize(n + 1);
  }
  if (final.compare(0, 4, "\\\\?\\") == 0) final.erase(0, 4);
  if (final.size() < 3 || final[1] != ':') return std::nullopt;
  return final;
}

TCanonicalPath CanonicalFilePath(const std::string& path) {
  TCanonicalPath canonical;
  canonical.Refusal = RefuseFilePath(path);
  if (canonical.Refusal != TRefusal::None) return canonical;
  const std::optional<std::string> full = FullPath(path);
  if (!full || !AnsiSameText(*full, path)) {
    canonical.Refusal = TRefusal::NotCanonical;
    return canonical;
  }
  std::string expanded = ExpandShortNames(*full);
  // An expansion must still be a plain path: a short name never hides a device or a stream.
  if (RefuseFilePath(expanded) != TRefusal::None) {
    canonical.Refusal = TRefusal::NotCanonical;
    return canonical;
  }
  canonical.Path = std::move(expanded);
  return canonical;
}

std::string CanonicalFolder(const std::string& folder) {
  const std::string stripped = StripBackslash(folder);
  // A drive's root is a folder of its own, but no file lies "inside" nothing.
  if (stripped.size() == 2 && stripped[1] == ':') return stripped;
  const TCanonicalPath canonical = CanonicalFilePath(stripped);
  return canonical.Refusal == TRefusal::None ? canonical.Path : std::string();
}

bool TRemovalPlaces::Allows(const std::string& path) const {
  return std::any_of(Folders.begin(), Folders.end(),
                     [&](const std::string& folder) { return IsInsideFolder(path, folder); }) ||
         std::any_of(Files.begin(), Files.end(),
                     [&](const std::string& file) { return AnsiSameText(path, file); });
}

TDeleteOutcome DeleteLoggedFile(const std::string& canonicalPath, const TRemovalPlaces& places) {
  if (!places.Allows(canonicalPath)) return TDeleteOutcome::Outside;
  const TFileHandle file = OpenForDeletion(canonicalPath);
  if (!file) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return TDeleteOutcome::Missing;
    }
    return TDeleteOutcome::InUse;
  }
  BY_HANDLE_FILE_INFORMATION facts = {};
  if (!GetFileInformationByHandle(file.Get(), &facts)) return TDeleteOutcome::InUse;
  const bool link = facts.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
  if ((facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !link) return TDeleteOutcome::Folder;
  // The handle, not the text: a junction or link in place of a folder on the way has taken it
  // elsewhere.
  const std::optional<std::string> final = FinalPathOf(file.Get());
  if (!final || !AnsiSameText(*final, canonicalPath) || !places.Allows(*final))
    return TDeleteOutcome::Outside;
  if (MarkForDeletion(file.Get())) return TDeleteOutcome::Deleted;
  if (facts.dwFileAttributes & FILE_ATTRIBUTE_READONLY) return TDeleteOutcome::ReadOnly;
  return TDeleteOutcome::InUse;
}

bool RemoveEmptyFolder(const std::string& canonicalFolder) {
  const TFileHandle folder = OpenForDeletion(canonicalFolder);
  if (!folder) return false;
  const std::optional<std::string> final = FinalPathOf(folder.Get());
  if (!final || !AnsiSameText(StripBackslash(*final), canonicalFolder)) return false;
  return MarkForDeletion(folder.Get());
}

TLoggedFileRemoval RemoveLoggedFile(const std::string& canonicalPath,
                                    const TRemovalPlaces& places) {
  using TResult = TLoggedFileRemoval::TResult;
  switch (DeleteLoggedFile(canonicalPath, places)) {
    case TDeleteOutcome::Deleted:
    case TDeleteOutcome::Missing:
      return {TResult::Gone};
    case TDeleteOutcome::Outside:
      return {TResult::Left, RefusalText(TRefusal::OutsideFolders)};
    case TDeleteOutcome::Folder:
      return {TResult::Left, RefusalText(TRefusal::Folder)};
    case TDeleteOutcome::ReadOnly:
      return {TResult::Left, "read-only"};
    case TDeleteOutcome::InUse:
      break;
  }
  // The file was checked where it lies; the system removes it at the restart.
  if (MoveFileExA(canonicalPath.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
    return {TResult::AtRestart};
  return {TResult::Left, "could not be removed"};
}

namespace {

constexpr const char* kShellFolderKeys[] = {
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders"};

}  // namespace

std::vector<std::string> ShellFolderValues(const std::vector<const char*>& names) {
  std::vector<std::string> folders;
  for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
    for (const char* subKey : kShellFolderKeys) {
      TRegistryKey key;
      if (RegOpenKeyExA(root, subKey, 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS) continue;
      for (const char* name : names) {
        char data[MAX_PATH * 2] = {};
        DWORD type = 0, size = sizeof data - 1;
        if (RegQueryValueExA(key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(data),
                             &size) != ERROR_SUCCESS ||
            (type != REG_SZ && type != REG_EXPAND_SZ))
          continue;
        char expanded[MAX_PATH * 2] = {};
        const DWORD n = ExpandEnvironmentStringsA(data, expanded, sizeof expanded);
        if (n > 0 && n <= sizeof expanded && expanded[0]) folders.emplace_back(expanded);
      }
    }
  return folders;
}

std::vector<std::string> ShortcutFolders() {
  std::vector<std::string> folders;
  for (const std::string& folder :
       ShellFolderValues({"Desktop", "Common Desktop", "Start Menu", "Common Start Menu",
                          "Programs", "Common Programs", "Startup", "Common Startup", "SendTo"}))
    if (std::string path = CanonicalFolder(folder); !path.empty())
      folders.push_back(std::move(path));
  return folders;
}

namespace {

const char kCurrentVersion[] = "Software\\Microsoft\\Windows\\CurrentVersion";

std::optional<std::string> RegistryText(HKEY root, const char* subKey, const char* name) {
  TRegistryKey key;
  if (RegOpenKeyExA(root, subKey, 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS)
    return std::nullopt;
  char data[MAX_PATH * 2] = {};
  DWORD type = 0, size = sizeof data - 1;
  if (RegQueryValueExA(key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) !=
          ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return std::nullopt;
  return std::string(data);
}

std::string LongPath(const std::string& path) {
  char full[MAX_PATH * 2] = {};
  char* namePart = nullptr;
  std::string result = path;
  if (const DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, &namePart);
      n > 0 && n < sizeof full)
    result = full;
  char longer[MAX_PATH * 2] = {};
  if (const DWORD n = GetLongPathNameA(result.c_str(), longer, sizeof longer);
      n > 0 && n < sizeof longer)
    result = longer;
  return result;
}

void AddFolder(std::vector<std::string>& folders, std::string path) {
  if (path.empty()) return;
  folders.push_back(StripBackslash(LongPath(path)));
}

void AddShellFolders(std::vector<std::string>& folders, HKEY root, const char* subKey) {
  TRegistryKey key;
  if (RegOpenKeyExA(root, subKey, 0, KEY_READ, key.Receive()) != ERROR_SUCCESS) return;
  for (DWORD index = 0;; ++index) {
    char name[256];
    DWORD nameSize = sizeof name, type = 0;
    BYTE data[MAX_PATH * 2];
    DWORD dataSize = sizeof data - 1;
    const LONG result =
        RegEnumValueA(key.Get(), index, name, &nameSize, nullptr, &type, data, &dataSize);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) continue;
    data[std::min<DWORD>(dataSize, sizeof data - 1)] = 0;
    char expanded[MAX_PATH * 2] = {};
    if (ExpandEnvironmentStringsA(reinterpret_cast<const char*>(data), expanded, sizeof expanded))
      AddFolder(folders, expanded);
  }
}

}  // namespace

std::vector<std::string> SystemFolders() {
  std::vector<std::string> folders;
  char path[MAX_PATH * 2] = {};
  if (GetWindowsDirectoryA(path, MAX_PATH)) AddFolder(folders, path);
  if (GetSystemDirectoryA(path, MAX_PATH)) AddFolder(folders, path);
  if (GetTempPathA(MAX_PATH, path)) AddFolder(folders, path);
  for (const char* variable :
       {"USERPROFILE", "ALLUSERSPROFILE", "PUBLIC", "ProgramData", "ProgramFiles",
        "ProgramFiles(x86)", "CommonProgramFiles", "APPDATA", "LOCALAPPDATA"})
    if (const DWORD n = GetEnvironmentVariableA(variable, path, MAX_PATH); n > 0 && n < MAX_PATH)
      AddFolder(folders, path);
  for (const char* name :
       {"ProgramFilesDir", "CommonFilesDir", "ProgramFilesDir (x86)", "CommonFilesDir (x86)"})
    if (const auto value = RegistryText(HKEY_LOCAL_MACHINE, kCurrentVersion, name))
      AddFolder(folders, *value);
  for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
    for (const char* key : kShellFolderKeys) AddShellFolders(folders, root, key);
  return folders;
}

}  // namespace vantro
