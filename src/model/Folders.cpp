#include "model/Folders.h"

#include "shared/AnsiText.h"
#include "shared/VantroTypes.h"

namespace vantro {

TSpecialFolder& TSpecialFolderList::Add(std::string name, TSpecialFolder folder) {
  Lines.push_back({std::move(name), std::make_unique<TSpecialFolder>(std::move(folder))});
  return *Lines.back().Folder;
}

TSpecialFolder* TSpecialFolderList::Find(std::string_view name) {
  for (TLine& line : Lines)
    if (AnsiSameText(line.Name, name)) return line.Folder.get();
  return nullptr;
}

const TSpecialFolder* TSpecialFolderList::Find(std::string_view name) const {
  return const_cast<TSpecialFolderList*>(this)->Find(name);
}

namespace {

// A registry value counts only when the query succeeds and its text is not empty.
std::optional<std::string> FolderValue(const TSystemFolderSource::TKey& key,
                                       const std::string& name) {
  std::optional<std::string> value = key.QueryString(name);
  if (!value || value->empty()) return std::nullopt;
  return StripBackslash(*value);
}

}  // namespace

TSystemFolders DetermineSystemFolders(const TSystemFolderSource& system) {
  using TRoot = TSystemFolderSource::TRoot;
  TSystemFolders folders;

  folders.WindowsFolder = StripBackslash(system.WindowsDirectory());
  if (folders.WindowsFolder.empty()) folders.WindowsFolder = "C:\\Windows";
  folders.WinInitPath = folders.WindowsFolder + "\\WININIT.INI";

  folders.SystemFolder = StripBackslash(system.SystemDirectory());
  if (folders.SystemFolder.empty()) folders.SystemFolder = folders.WindowsFolder + "\\System";

  folders.ProgramFilesFolder = "C:\\Program Files";
  folders.CommonFilesFolder = folders.ProgramFilesFolder + "\\Common Files";
  if (auto key =
          system.OpenKey(TRoot::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion")) {
    if (auto value = FolderValue(*key, "ProgramFilesDir")) folders.ProgramFilesFolder = *value;
    if (auto value = FolderValue(*key, "CommonFilesDir"))
      folders.CommonFilesFolder = *value;
    else
      folders.CommonFilesFolder = folders.ProgramFilesFolder + "\\Common Files";
  }

  folders.StartMenuFolder = folders.WindowsFolder + "\\Start Menu";
  folders.ProgramsFolder = folders.StartMenuFolder + "\\Programs";
  folders.StartUpFolder = folders.ProgramsFolder + "\\StartUp";
  folders.DesktopFolder = folders.WindowsFolder + "\\Desktop";
  folders.SendToFolder = folders.WindowsFolder + "\\SendTo";
  auto key = system.OpenKey(
      TRoot::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");
  if (!key) return folders;
  // Each folder not given falls back under the one before it, as it stands by then.
  if (auto value = FolderValue(*key, "Start Menu")) folders.StartMenuFolder = *value;
  if (auto value = FolderValue(*key, "Programs"))
    folders.ProgramsFolder = *value;
  else
    folders.ProgramsFolder = folders.StartMenuFolder + "\\Programs";
  if (auto value = FolderValue(*key, "Startup"))
    folders.StartUpFolder = *value;
  else
    folders.StartUpFolder = folders.ProgramsFolder + "\\StartUp";
  if (auto value = FolderValue(*key, "Desktop")) folders.DesktopFolder = *value;
  if (auto value = FolderValue(*key, "SendTo")) folders.SendToFolder = *value;
  return folders;
}

void TInstallFolders::ReadAppFolders(const std::array<std::string, 3>& fields,
                                     const std::array<std::string, 3>& captions) {
  static constexpr std::array<const char*, 3> names = {"%APPFOLDER%", "%APPCOMMONFOLDER%",
                                                       "%APPMENU%"};
  static constexpr std::array<bool, 3> shared = {false, true, false};
  SpecialFolders.Clear();
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].empty()) continue;
    TSpecialFolder folder;
    folder.Caption = captions[i];
    folder.Path = fields[i];
    folder.Shared = shared[i];
    SpecialFolders.Add(names[i], std::move(folder));
  }
}

void TInstallFolders::AddInstallFolders(std::string_view text) {
  size_t position = 0;
  for (;;) {
    std::string_view fields[3];
    size_t at = position;
    for (std::string_view& field : fields) {
      const size_t end = text.find('|', at);
      if (end == std::string_view::npos) return;  // an incomplete last entry is ignored
      field = text.substr(at, end - at);
      at = end + 1;
    }
    position = at;
    TSpecialFolder folder;
    folder.Caption = std::string(fields[1]);
    std::string_view path = fields[2];
    if (!path.empty() && path.front() == '*') {
      folder.Shared = true;
      path.remove_prefix(1);
    }
    folder.Path = StripBackslash(path);
    SpecialFolders.Add(AnsiUpperCase(fields[0]), std::move(folder));
  }
}

std::string TrimFolderPath(std::string_view path) {
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return std::string(path);
}

bool IsFullFolderPath(std::string_view path) {
  const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (path.size() >= 2 && isLetter(path[0]) && path[1] == ':')
    return path.size() == 2 || path[2] == '\\';
  // A share: two backslashes and a server, never a device path.
  return path.size() > 2 && path.substr(0, 2) == "\\\\" && path[2] != '\\' && path[2] != '.' &&
         path[2] != '?';
}

bool IsSystemFolderName(std::string_view name) {
  for (const TSystemFolderName& folder : kSystemFolders)
    if (name == folder.Placeholder) return true;
  return false;
}

void TInstallFolders::ExpandSpecialFolders() {
  for (size_t i = 0; i < SpecialFolders.Count(); ++i) {
    TSpecialFolder& folder = SpecialFolders.Folder(i);
    folder.Path = ExpandPlaceholder(folder.Path);
  }
}

std::string TInstallFolders::ExpandPlaceholder(std::string_view text, bool& shared) const {
  return Expand(text, shared, SpecialFolders.Count());
}

std::string TInstallFolders::Expand(std::string_view text, bool& shared,
                                    size_t specialCount) const {
  shared = false;
  if (text.empty() || text.front() != '%') return std::string(text);
  const size_t close = text.find('%', 1);
  if (close == std::string_view::npos) return std::string(text);
  const std::string key = AnsiUpperCase(text.substr(0, close + 1));
  const std::string_view rest = text.substr(close + 1);

  for (size_t i = 0; i < specialCount; ++i) {
    if (!AnsiSameText(SpecialFolders.Name(i), key)) continue;
    const TSpecialFolder& folder = SpecialFolders.Folder(i);
    shared = folder.Shared;
    if (!folder.Typed) return folder.Path + std::string(rest);
    // Against the folders before it, as the preparation expands them.
    bool inner = false;
    return Expand(folder.Path, inner, i) + std::string(rest);
  }

  for (const TSystemFolderName& folder : kSystemFolders) {
    if (key == folder.Placeholder) {
      shared = folder.Shared;
      return System.*folder.Folder + std::string(rest);
    }
  }

  // The DLL's text: "%NAME%" directly followed by an optional "*" and the path, which runs up
  // to the next "%". Upper-casing keeps every byte in its place, so positions carry over.
  const std::string upperDll = AnsiUpperCase(DllSystemFolders);
  const size_t found = upperDll.find(key);
  if (found == std::string::npos || upperDll.size() != DllSystemFolders.size())
    return std::string(text);
  size_t start = found + key.size();
  if (start < DllSystemFolders.size() && DllSystemFolders[start] == '*') {
    shared = true;
    ++start;
  }
  const size_t end = DllSystemFolders.find('%', start);
  return DllSystemFolders.substr(start,
                                 end == std::string::npos ? std::string::npos : end - start) +
         std::string(rest);
}

std::string TInstallFolders::ExpandPlaceholder(std::string_view text) const {
  bool shared = false;
  return ExpandPlaceholder(text, shared);
}

}  // namespace vantro
