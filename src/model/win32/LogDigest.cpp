#include "model/win32/LogDigest.h"

#include <windows.h>

#include "shared/AnsiText.h"
#include "shared/Sha256.h"
#include "shared/VantroTypes.h"
#include "shared/win32/Handles.h"

namespace vantro {

std::optional<std::string> ReadLogDigest(const std::string& productName) {
  TRegistryKey key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kLogDigestKey, 0, KEY_QUERY_VALUE, key.Receive()) !=
      ERROR_SUCCESS)
    return std::nullopt;
  char data[80] = {};
  DWORD type = 0, size = sizeof data - 1;
  if (RegQueryValueExA(key.Get(), productName.c_str(), nullptr, &type,
                       reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    return std::nullopt;
  return std::string(data);
}

bool WriteLogDigest(const std::string& productName, const std::string& digest) {
  TRegistryKey key;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kLogDigestKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_SET_VALUE, nullptr, key.Receive(), nullptr) != ERROR_SUCCESS)
    return false;
  return RegSetValueExA(key.Get(), productName.c_str(), 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(digest.c_str()),
                        DWORD(digest.size() + 1)) == ERROR_SUCCESS;
}

bool DeleteLogDigest(const std::string& productName) {
  {
    TRegistryKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kLogDigestKey, 0, KEY_SET_VALUE | KEY_QUERY_VALUE,
                      key.Receive()) != ERROR_SUCCESS)
      return true;
    const LONG result = RegDeleteValueA(key.Get(), productName.c_str());
    if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) return false;
    DWORD subKeys = 1, values = 1;
    if (RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values,
                         nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
        subKeys != 0 || values != 0)
      return true;
  }
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, kLogDigestKey);
  return true;
}

bool IsAuthenticLog(const std::string& productName, std::string_view text) {
  const std::optional<std::string> recorded = ReadLogDigest(productName);
  return recorded && AnsiSameText(*recorded, Sha256Hex(text));
}

}  // namespace vantro
