#include "SetupRun.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "E2E.h"

namespace vantro::e2e {

std::string PrefixTempFolder() {
  char buffer[MAX_PATH];
  const DWORD length = GetTempPathA(sizeof buffer, buffer);
  if (length == 0 || length >= sizeof buffer) throw EDriverError("no temporary folder");
  std::string folder(buffer, length);
  if (folder.back() != '\\') folder += '\\';
  return folder;
}

std::string PrefixTempFile(const std::string& name) { return PrefixTempFolder() + name; }

std::string PlaceSetupCopy() {
  const std::string copy = PrefixTempFile("Setup.exe");
  if (!CopyFileA(BuildFile("Setup.exe").c_str(), copy.c_str(), FALSE))
    throw EDriverError("cannot copy Setup.exe into " + copy);
  return copy;
}

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + "*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

bool BuilderKeyExists() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Bexlow\\VantroIT", 0, KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

void RestartSystem() {
  char system[MAX_PATH];
  GetSystemDirectoryA(system, sizeof system);
  TProcess boot = TProcess::Start(std::string(system) + "\\wineboot.exe", {"-r"});
  if (boot.WaitForExit(std::chrono::seconds(120)) != 0) throw EDriverError("wineboot -r failed");
}

}  // namespace vantro::e2e
