#include "install/win32/UninstallRegistration.h"

#include <windows.h>

#include <iterator>
#include <string>

#include "shared/VantroTypes.h"
#include "shared/win32/Handles.h"

namespace vantro {

namespace {

void SetValue(const std::string& keyPath, const std::string& name, DWORD type, const BYTE* data,
              DWORD size) {
  TRegistryKey key;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, key.Receive(), nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueExA(key.Get(), name.c_str(), 0, type, data, size);
}

void SetString(const std::string& keyPath, const std::string& name, const std::string& data) {
  SetValue(keyPath, name, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
           static_cast<DWORD>(data.size() + 1));
}

void SetDword(const std::string& keyPath, const std::string& name, DWORD data) {
  SetValue(keyPath, name, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
}

}  // namespace

void RegisterUninstall(std::string_view productName, std::string_view productTitle,
                       std::string_view uninstallerPath, std::string_view logPath,
                       const TRegistrationDetails& details, TRegistryLog& registryLog) {
  const TUninstallRegistration registration =
      UninstallRegistration(productName, uninstallerPath, logPath);
  const std::string& key = registration.UninstallKey;
  SetString(kBuilderKey, std::string(productName), std::string(logPath));
  SetString(key, "DisplayName", std::string(productTitle));
  SetString(key, "UninstallString", registration.UninstallString);
  for (const std::string& line : registration.RegistryLines) registryLog.Add(line);

  // Each detail in the order of kRegistrationDetails, every one logged: an update writes them all
  // again and removes those it no longer has, and the uninstaller removes whichever are there.
  const std::string icon = details.DisplayIcon.empty() ? "" : details.DisplayIcon + ",0";
  const std::string* texts[] = {&details.DisplayVersion,
                                &details.Publisher,
                                &icon,
                                &details.InstallLocation,
                                &details.InstallDate,
                                nullptr,
                                &details.URLInfoAbout,
                                &details.HelpLink,
                                nullptr,
                                nullptr,
                                &registration.QuietUninstallString};
  const DWORD dwords[] = {0, 0, 0, 0, 0, details.EstimatedSizeKB, 0, 0, 1, 1, 0};
  for (size_t i = 0; i < std::size(kRegistrationDetails); ++i) {
    const char* name = kRegistrationDetails[i];
    if (texts[i] && texts[i]->empty())
      RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, key.c_str(), name);
    else if (texts[i])
      SetString(key, name, *texts[i]);
    else
      SetDword(key, name, dwords[i]);
    registryLog.Add(registration.DetailLines[i]);
  }
}

}  // namespace vantro
