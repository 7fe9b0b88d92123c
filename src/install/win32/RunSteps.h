// The run's steps that write shortcuts, registry values and file types and call
// self-registration entry points, on the system itself.
#pragma once

#include "install/win32/InstallationRun.h"
#include "install/win32/ShellLink.h"

namespace vantro {

class TWin32RunSteps final : public TRunSteps {
 public:
  // Everything must outlive the steps. link is the setup window's shortcut component.
  TWin32RunSteps(TShellLink& link, const TUITexts& texts, const TInstallFolders& folders,
                 const TCatalog& catalog, const TRunState& state)
      : Link(link), Texts(texts), Folders(folders), Catalog(catalog), State(state) {}

  std::optional<std::string> WriteShortcut(const TShortcutData& shortcut,
                                           const std::vector<std::string>& installedPaths) override;
  bool WriteInternetShortcut(const TURLData& url,
                             const std::vector<std::string>& installedPaths) override;
  void WriteRegistryData(const std::string& data, TRegistryLog& registryLog,
                         const std::function<void(size_t)>& progress) override;
  void RegisterFileTypes(const TFileTypeDone& onType) override;
  std::string RegisterServer(const std::string& path) override;

 private:
  TShellLink& Link;
  const TUITexts& Texts;
  const TInstallFolders& Folders;
  const TCatalog& Catalog;
  const TRunState& State;
};

}  // namespace vantro
