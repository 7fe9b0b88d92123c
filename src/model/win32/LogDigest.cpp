#include "model/win32/LogDigest.h"

#include <windows.h>

#include <algorithm>

#include "shared/AnsiText.h"
#include "shared/Sha256.h"
#include "shared/VantroTypes.h"
#include "shared/win32/Handles.h"

namespace vantro {

namespace {

// The value's text: the digests, separated by a blank.
std::optional<std::string> ReadDigests(const std::string& productName) {
  TRegistryKey key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kLogDigestKey, 0, KEY_QUERY_VALUE, key.Receive()) !=
      ERROR_SUCCESS)
    return std::nullopt;
  char data[160] = {};
  DWORD type = 0, size = sizeof data - 1;
  if (RegQueryValueExA(key.Get(), productName.c_str(), nullptr, &type,
                       reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    return std::nullopt;
  return std::string(data);
}

}  // namespace

std::optional<std::string> ReadLogDigest(const std::string& productName) {
  std::optional<std::string> digests = ReadDigests(productName);
  if (digests) digests->resize(std::min(digests->find(' '), digests->size()));
  return digests;
}

std::optional<std::string> ReadCommandDigest(const std::string& productName) {
  const std::optional<std::string> digests = ReadDigests(productName);
  if (!digests) return std::nullopt;
  const size_t blank = digests->find(' ');
  if (blank == std::string::npos || blank + 1 == digests->size()) return std::nullopt;
  return digests->substr(blank + 1);
}

bool WriteLogDigest(const std::string& productName, const std::string& digest,
                    const std::string& commandDigest) {
  const std::string data = commandDigest.empty() ? digest : digest + " " + commandDigest;
  TRegistryKey key;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kLogDigestKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_SET_VALUE, nullptr, key.Receive(), nullptr) != ERROR_SUCCESS)
    return false;
  return RegSetValueExA(key.Get(), productName.c_str(), 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(data.c_str()),
                        DWORD(data.size() + 1)) == ERROR_SUCCESS;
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

std::optional<std::string> FileDigest(HANDLE file) {
  LARGE_INTEGER start = {};
  if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return std::nullopt;
  TSha256 sha;
  std::string buffer(65536, '\0');
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, buffer.data(), DWORD(buffer.size()), &got, nullptr)) return std::nullopt;
    if (got == 0) break;
    sha.Update(std::string_view(buffer.data(), got));
  }
  return sha.FinalHex();
}

std::optional<std::string> FileDigest(const std::string& path) {
  const TFileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) return std::nullopt;
  return FileDigest(file.Get());
}

}  // namespace vantro
