#include "model/win32/EarlierInstallationSystem.h"

#include <algorithm>

#include "model/InstallLog.h"
#include "model/win32/LogDigest.h"
#include "package/win32/Win32FileSystem.h"
#include "shared/Exceptions.h"
#include "shared/VantroTypes.h"
#include "shared/win32/Handles.h"

namespace vantro {

std::optional<std::string> TWin32EarlierInstallationSystem::LogPathValue(
    const std::string& productName) const {
  TRegistryKey key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kBuilderKey, 0, KEY_ALL_ACCESS, key.Receive()) !=
      ERROR_SUCCESS)
    return std::nullopt;
  char buffer[256] = {};
  DWORD size = sizeof buffer;
  if (RegQueryValueExA(key.Get(), productName.c_str(), nullptr, nullptr,
                       reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
    return std::nullopt;
  // The text ends at its first NUL, whether or not the value stored one.
  size_t length = 0;
  while (length < size && length < sizeof buffer && buffer[length] != '\0') ++length;
  return std::string(buffer, length);
}

bool TWin32EarlierInstallationSystem::FileExists(const std::string& path) const {
  return TWin32FileSystem().FileExists(path);
}

std::string TWin32EarlierInstallationSystem::ReadLog(const std::string& path) const {
  std::unique_ptr<TByteSource> source;
  try {
    source = TWin32FileSystem().OpenRead(path);
  } catch (const EInOutError& error) {
    throw EInOutError(error.Message() + " (" + path + ")", error.ErrorCode, path);
  }
  std::string text;
  try {
    char buffer[65536];
    // Past the bound the text ends, as at a read error: the stages end where it ends.
    while (text.size() < kLogSizeLimit) {
      const size_t got =
          source->ReadSome(buffer, std::min(sizeof buffer, kLogSizeLimit - text.size()));
      if (got == 0) break;
      text.append(buffer, got);
    }
  } catch (const EInOutError&) {
    // The stages end where the text ends.
  }
  return text;
}

std::optional<std::string> TWin32EarlierInstallationSystem::LogDigestValue(
    const std::string& productName) const {
  return ReadLogDigest(productName);
}

}  // namespace vantro
