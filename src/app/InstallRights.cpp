/*
 * Proves the right to install by really writing to the registry: the key is opened or created,
 * then a string value is set through the same handle.
 */
#include "app/InstallRights.h"

#include <windows.h>

#include "shared/VantroTypes.h"
#include "shared/win32/Handles.h"

namespace vantro {

bool CheckInstallRights(const std::string& programPath) {
  // Write access is requested here so that opening the key already fails for a read-only user.
  constexpr REGSAM kReadWrite = 0x2001F;  // KEY_READ | KEY_WRITE
  TRegistryKey key;
  DWORD disposition = 0;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kBuilderKey, 0, nullptr, 0, kReadWrite, nullptr,
                      key.Receive(), &disposition) != ERROR_SUCCESS)
    return false;
  // The data size counts the terminating zero.
  return RegSetValueExA(key.Get(), "Setup", 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(programPath.c_str()),
                        static_cast<DWORD>(programPath.size() + 1)) == ERROR_SUCCESS;
}

}  // namespace vantro
