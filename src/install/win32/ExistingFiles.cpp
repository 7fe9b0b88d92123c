#include "install/win32/ExistingFiles.h"

#include <windows.h>

#include <vector>

#include "package/win32/Win32FileSystem.h"

namespace vantro {

TPathFacts TWin32ExistingFiles::PathFacts(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      return {TPathFacts::TKind::Missing, 0};
    return {};
  }
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return {TPathFacts::TKind::Folder, 0};
  return {TPathFacts::TKind::File, int64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow};
}

bool TWin32ExistingFiles::FileExists(const std::string& path) {
  return TWin32FileSystem().FileExists(path);
}

int32_t TWin32ExistingFiles::FileAge(const std::string& path) {
  // The attributes, not a directory search: a "*" or "?" in the path must match no other file.
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
  FILETIME local;
  WORD date = 0, time = 0;
  if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) ||
      !FileTimeToDosDateTime(&local, &date, &time))
    return -1;
  return static_cast<int32_t>(uint32_t(date) << 16 | time);
}

std::optional<TFileVersion> TWin32ExistingFiles::FileVersion(const std::string& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  if (size == 0) return std::nullopt;
  std::vector<char> info(size);
  if (!GetFileVersionInfoA(path.c_str(), 0, size, info.data())) return std::nullopt;
  void* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(info.data(), "\\", &fixed, &length) || fixed == nullptr ||
      length < sizeof(VS_FIXEDFILEINFO))
    return std::nullopt;
  const auto* version = static_cast<const VS_FIXEDFILEINFO*>(fixed);
  return TFileVersion{version->dwFileVersionLS, version->dwFileVersionMS};
}

std::unique_ptr<TByteSource> TWin32ExistingFiles::OpenRead(const std::string& path) {
  return TWin32FileSystem().OpenRead(path);
}

}  // namespace vantro
