// A symbolic link of the host's file system under a Windows path, for the tests of what is
// never followed. Wine makes no junctions through the API, but it shows a Unix symbolic link to
// a folder as a reparse point, as Windows shows a junction (a link to a file looks like the file).
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

namespace vantro::testsupport {

// Makes linkPath (which must not exist yet) a symbolic link to targetPath (both Windows paths).
// False when the system is not Wine or the link did not appear.
inline bool MakeUnixLink(const std::string& linkPath, const std::string& targetPath) {
  using TUnixName = char*(__cdecl*)(const WCHAR*);
  const auto unixName = reinterpret_cast<TUnixName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (!unixName) return false;
  const auto unix = [&](const std::string& path) {
    std::wstring wide(path.begin(), path.end());
    char* name = unixName(wide.c_str());
    std::string result = name ? name : "";
    if (name) HeapFree(GetProcessHeap(), 0, name);
    return result;
  };
  const std::string link = unix(linkPath), target = unix(targetPath);
  if (link.empty() || target.empty()) return false;
  // Wine starts a program of the host as it starts its own, but its handle cannot be waited for:
  // the link's appearance is what the test waits for.
  std::string command = "Z:\\bin\\ln -sfn \"" + target + "\" \"" + link + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return false;
  if (process.hProcess) CloseHandle(process.hProcess);
  if (process.hThread) CloseHandle(process.hThread);
  for (int i = 0; i < 500; ++i) {
    const DWORD attributes = GetFileAttributesA(linkPath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) return true;
    Sleep(10);
  }
  return false;
}

}  // namespace vantro::testsupport
