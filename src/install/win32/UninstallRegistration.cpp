#include "install/win32/UninstallRegistration.h"

#include <windows.h>

#include <string>

#include "shared/VantroTypes.h"
#include "shared/win32/Handles.h"

namespace vantro {

namespace {

void SetString(const std::string& keyPath, const std::string& name, const std::string& data) {
  TRegistryKey key;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, key.Receive(), nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueExA(key.Get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                 static_cast<DWORD>(data.size() + 1));
}

}  // namespace

void RegisterUninstall(std::string_view productName, std::string_view productTitle,
                       std::string_view uninstallerPath, std::string_view logPath,
                       TRegistryLog& registryLog) {
  const TUninstallRegistration registration =
      UninstallRegistration(productName, uninstallerPath, logPath);
  SetString(kBuilderKey, std::string(productName), std::string(logPath));
  SetString(registration.UninstallKey, "DisplayName", std::string(productTitle));
  SetString(registration.UninstallKey, "UninstallString", registration.UninstallString);
  for (const std::string& line : registration.RegistryLines) registryLog.Add(line);
}

}  // namespace vantro
