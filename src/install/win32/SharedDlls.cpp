#include "install/win32/SharedDlls.h"

#include <windows.h>

#include "uninstall/RemovalRules.h"

namespace vantro {

TSharedDlls::TSharedDlls(const char* keyPath) {
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_ALL_ACCESS, Key.Receive()) != ERROR_SUCCESS)
    Key.Reset();
}

std::optional<uint32_t> TSharedDlls::Read(const std::string& path) const {
  if (!Key) return std::nullopt;
  DWORD value = 0;
  DWORD size = sizeof value;
  if (RegQueryValueExA(Key.Get(), path.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value),
                       &size) != ERROR_SUCCESS ||
      size != sizeof value)
    return std::nullopt;
  return value;
}

bool TSharedDlls::Write(const std::string& path, uint32_t count) {
  if (!Key) return false;
  const DWORD value = count;
  return RegSetValueExA(Key.Get(), path.c_str(), 0, REG_DWORD,
                        reinterpret_cast<const BYTE*>(&value), sizeof value) == ERROR_SUCCESS;
}

bool TSharedDlls::Remove(const std::string& path) {
  return Key && RegDeleteValueA(Key.Get(), path.c_str()) == ERROR_SUCCESS;
}

bool TSharedDlls::Release(const std::string& path) {
  const TSharedRelease release = ReleaseSharedFile(Read(path));
  if (release.NewCount) Write(path, *release.NewCount);
  if (release.DeleteCount) Remove(path);
  return release.RemoveFile;
}

TSharedCount TSharedDlls::Count(const std::string& path, bool folderShared, bool existedBefore) {
  const TSharedCount count = CountSharedUse(Read(path), folderShared, existedBefore);
  if (count.Shared) Write(path, count.Count);
  return count;
}

}  // namespace vantro
