#include "install/win32/RunSteps.h"

#include "install/FileTypes.h"
#include "install/InternetShortcut.h"
#include "install/Shortcuts.h"
#include "install/win32/FileTypeRegistry.h"
#include "install/win32/InternetShortcutFile.h"
#include "install/win32/RegisterServer.h"
#include "install/win32/RegistryValues.h"
#include "install/win32/ShortcutFile.h"
#include "package/RegistryData.h"

namespace vantro {

std::optional<std::string> TWin32RunSteps::WriteShortcut(
    const TShortcutData& shortcut, const std::vector<std::string>& installedPaths) {
  const std::optional<TShortcutPlan> plan = PlanShortcut(ShortcutRequest(shortcut, installedPaths));
  if (!plan) return std::nullopt;
  return vantro::WriteShortcut(*plan, Link, Texts);
}

bool TWin32RunSteps::WriteInternetShortcut(const TURLData& url,
                                           const std::vector<std::string>& installedPaths) {
  return vantro::WriteInternetShortcut(url.LinkPath, InternetShortcutText(url, installedPaths));
}

void TWin32RunSteps::WriteRegistryData(const std::string& data, TRegistryLog& registryLog,
                                       const std::function<void(size_t)>& progress) {
  TRegistrySink sink;
  sink.Expand = [this](const std::string& text) { return Folders.ExpandPlaceholder(text); };
  sink.AddRegistryLine = [&registryLog](const std::string& line) { registryLog.Add(line); };
  sink.Progress = progress;
  vantro::WriteRegistryData(DecodeRegistryData(data), sink);
}

void TWin32RunSteps::RegisterFileTypes(const TFileTypeDone& onType) {
  vantro::RegisterFileTypes(FileTypeRequests(Catalog, State),
                            [&onType](size_t, const TFileTypeOutcome& outcome) {
                              onType(outcome.Record, outcome.Counted);
                            });
}

std::string TWin32RunSteps::RegisterServer(const std::string& path) {
  return RegisterServerFailure(path, vantro::RegisterServer(path));
}

}  // namespace vantro
