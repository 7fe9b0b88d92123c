// The state of a Wine prefix that an installation may change: the files and folders of drive C:
// and the registry under both roots a package writes to, one entry per file, key and value, for
// tests that compare the prefix before an installation with the prefix after its removal.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <utility>

#include "shared/win32/Handles.h"

namespace vantro::testing {

// Every key and value under a root key, one line each.
// Wine's own key, which it changes as it runs, is passed over.
inline void DumpKey(HKEY key, const std::string& path, std::map<std::string, std::string>& out) {
  out[path] = "";
  for (DWORD index = 0;; ++index) {
    char name[16384];
    DWORD nameSize = sizeof name, type = 0, dataSize = 0;
    if (RegEnumValueA(key, index, name, &nameSize, nullptr, &type, nullptr, &dataSize) !=
        ERROR_SUCCESS)
      break;
    std::string data(dataSize, '\0');
    nameSize = sizeof name;
    RegEnumValueA(key, index, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                  &dataSize);
    out[path + "\t" + name] = std::to_string(type) + ":" + data;
  }
  for (DWORD index = 0;; ++index) {
    char name[256];
    DWORD nameSize = sizeof name;
    if (RegEnumKeyExA(key, index, name, &nameSize, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      break;
    if (lstrcmpiA(name, "Wine") == 0) continue;
    TRegistryKey sub;
    if (RegOpenKeyExA(key, name, 0, KEY_READ, sub.Receive()) == ERROR_SUCCESS)
      DumpKey(sub.Get(), path + "\\" + name, out);
  }
}

// The files and folders under a folder. Wine links the profile's document folders to the Unix
// home folder, which is no part of the prefix: those are passed over.
inline void DumpFolder(const std::string& folder, int depth,
                       std::map<std::string, std::string>& out) {
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "\\" + name;
    const bool isFolder = found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    out[path] = isFolder ? "folder" : "file " + std::to_string(found.nFileSizeLow);
    const bool homeLink =
        depth == 2 &&
        (name == "Desktop" || name == "Documents" || name == "Downloads" || name == "Music" ||
         name == "Pictures" || name == "Videos" || name == "Templates");
    if (isFolder && !homeLink && !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
      DumpFolder(path, depth + 1, out);
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

// The files and folders of drive C: and the registry under the Software keys of both roots a
// package writes to (the file types among them).
inline std::map<std::string, std::string> Snapshot() {
  std::map<std::string, std::string> state;
  DumpFolder("C:", 0, state);
  for (const auto& [root, name] : {std::pair{HKEY_LOCAL_MACHINE, "HKLM\\Software"},
                                   std::pair{HKEY_CURRENT_USER, "HKCU\\Software"}}) {
    TRegistryKey key;
    if (RegOpenKeyExA(root, "Software", 0, KEY_READ, key.Receive()) == ERROR_SUCCESS)
      DumpKey(key.Get(), name, state);
  }
  return state;
}

// Lists what differs, for a readable failure.
inline std::string Difference(const std::map<std::string, std::string>& before,
                              const std::map<std::string, std::string>& after) {
  std::string text;
  for (const auto& [name, value] : before)
    if (auto it = after.find(name); it == after.end() || it->second != value)
      text += "changed or gone: " + name + "\n";
  for (const auto& [name, value] : after)
    if (!before.count(name)) text += "new: " + name + "\n";
  return text;
}

}  // namespace vantro::testing
