#include "model/win32/SharedDlls.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "model/RemovalRules.h"

namespace vantro {

namespace {

// Registry names compare without case; for plain ASCII that is ASCII's upper case. None for a
// name with any other character.
std::optional<std::string> AsciiFold(const char* name, size_t length) {
  std::string folded(name, length);
  for (char& c : folded) {
    if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return folded;
}

}  // namespace

TSharedDlls::TSharedDlls(const char* keyPath) {
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_ALL_ACCESS, Key.Receive()) !=
      ERROR_SUCCESS) {
    Key.Reset();
    return;
  }
  ReadAll();
}

void TSharedDlls::ReadAll() {
  DWORD count = 0, longestName = 0, longestData = 0;
  if (RegQueryInfoKeyA(Key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                       &longestName, &longestData, nullptr, nullptr) != ERROR_SUCCESS)
    return;
  std::map<std::string, uint32_t> values;
  std::string name(longestName + 1, '\0');
  std::vector<BYTE> data(std::max<DWORD>(longestData, sizeof(DWORD)));
  for (DWORD i = 0; i < count; ++i) {
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD size = static_cast<DWORD>(data.size());
    // Anything unexpected (the key changing under us, say): ask value by value instead.
    if (RegEnumValueA(Key.Get(), i, name.data(), &nameLength, nullptr, nullptr, data.data(),
                      &size) != ERROR_SUCCESS)
      return;
    const std::optional<std::string> folded = AsciiFold(name.data(), nameLength);
    if (!folded) return;
    if (size != sizeof(DWORD)) continue;  // no count, as Read would find
    DWORD value = 0;
    std::memcpy(&value, data.data(), sizeof value);
    values[*folded] = value;
  }
  Known = std::move(values);
}

std::optional<uint32_t> TSharedDlls::Read(const std::string& path) const {
  if (!Key) return std::nullopt;
  if (Known) {
    if (const std::optional<std::string> folded = AsciiFold(path.data(), path.size())) {
      const auto found = Known->find(*folded);
      if (found == Known->end()) return std::nullopt;
      return found->second;
    }
  }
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
  if (RegSetValueExA(Key.Get(), path.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                     sizeof value) != ERROR_SUCCESS)
    return false;
  if (Known) {
    if (const std::optional<std::string> folded = AsciiFold(path.data(), path.size()))
      (*Known)[*folded] = value;
    else
      Known.reset();  // a name the registry folds its own way: ask it from now on
  }
  return true;
}

bool TSharedDlls::Remove(const std::string& path) {
  if (!Key || RegDeleteValueA(Key.Get(), path.c_str()) != ERROR_SUCCESS) return false;
  if (Known) {
    if (const std::optional<std::string> folded = AsciiFold(path.data(), path.size()))
      Known->erase(*folded);
    else
      Known.reset();
  }
  return true;
}

bool TSharedDlls::Release(const std::string& path) {
  const TSharedRelease release = ReleaseSharedFile(Read(path));
  if (release.NewCount) Write(path, *release.NewCount);
  if (release.DeleteCount) Remove(path);
  return release.RemoveFile;
}

TSharedCount TSharedDlls::Count(const std::string& path, bool folderShared, bool existedBefore,
                                bool ownedBefore) {
  const TSharedCount count = CountSharedUse(Read(path), folderShared, existedBefore, ownedBefore);
  if (count.Shared) Write(path, count.Count);
  return count;
}

}  // namespace vantro
