#include "install/RunLists.h"

#include <algorithm>
#include <stdexcept>

#include "model/InstallLog.h"
#include "package/CatalogFolders.h"
#include "shared/Exceptions.h"
#include "shared/PathText.h"

namespace vantro {

void TCopyList::Insert(TCopyData entry) {
  const auto position = std::upper_bound(
      Items.begin() + (HasFirst ? 1 : 0), Items.end(), entry.FileNumber,
      [](uint16_t number, const TCopyData& item) { return number < item.FileNumber; });
  Items.insert(position, std::move(entry));
}

void TCopyList::PutFirst(TCopyData entry) {
  if (HasFirst) throw std::logic_error("copy list: a second first entry");
  Items.insert(Items.begin(), std::move(entry));
  HasFirst = true;
}

void WalkComponentFolder(const std::string& path, const TComponentFolder& folder,
                         const TFileNameOf& fileNameOf, std::vector<std::string>& installedPaths,
                         TRunLists& lists) {
  std::string prefix = path;
  if (!prefix.empty() && prefix.back() != '\\') prefix += '\\';
  for (size_t i = 0; i < folder.Count(); ++i)
    WalkComponentFolder(prefix + folder.Line(i), folder.Folder(i), fileNameOf, installedPaths,
                        lists);

  auto check = [&](uint16_t number) {
    if (number >= installedPaths.size())
      throw EPackageError("The package is damaged: file number " + std::to_string(number) +
                          " lies beyond its " + std::to_string(installedPaths.size()) + " files");
  };
  for (const TFolderEntry& entry : DecodeEntries(folder.Entries)) {
    switch (entry.Kind) {
      case TEntryKind::File: {
        check(entry.FileNumber);
        TCopyData copy;
        copy.DestPath = prefix + fileNameOf(entry.FileNumber);
        copy.FileNumber = entry.FileNumber;
        copy.Shared = folder.Shared;
        copy.Overwrite = entry.Overwrite;
        copy.SelfRegister = entry.SelfRegister;
        installedPaths[entry.FileNumber] = copy.DestPath;
        lists.CopyList.Insert(std::move(copy));
        break;
      }
      case TEntryKind::Shortcut: {
        check(entry.Target);
        TShortcutData shortcut;
        shortcut.Target = entry.Target;
        shortcut.IconFile = entry.IconFile;
        shortcut.LinkPath = prefix + ChangeFileExt(fileNameOf(entry.Target), ".lnk");
        shortcut.LinkName = entry.LinkName;
        shortcut.Description = entry.Description;
        shortcut.Arguments = entry.Arguments;
        shortcut.IconIndex = entry.IconIndex;
        lists.ShortcutList.push_back(std::move(shortcut));
        break;
      }
      case TEntryKind::Url: {
        TURLData url;
        url.URL = entry.URL;
        url.Name = entry.Name;
        url.LinkPath = prefix + entry.Name + ".url";
        url.IconFile = entry.IconFile;
        url.IconIndex = entry.IconIndex;
        lists.URLList.push_back(std::move(url));
        break;
      }
    }
  }
}

void AddUninstallerEntries(const TUninstallerEntry& uninstaller,
                           std::vector<std::string>& installedPaths, TRunLists& lists) {
  if (uninstaller.FileNumber >= installedPaths.size())
    throw EPackageError("The package is damaged: it holds no uninstaller");
  TCopyData copy;
  copy.DestPath = uninstaller.WindowsFolder + "\\" + kUninstallerName;
  copy.FileNumber = uninstaller.FileNumber;
  copy.Shared = true;
  copy.Overwrite = 1;
  installedPaths[uninstaller.FileNumber] = copy.DestPath;
  lists.CopyList.PutFirst(std::move(copy));

  if (!uninstaller.WantShortcut || uninstaller.MenuLinkPath.starts_with("%")) return;
  TShortcutData shortcut;
  shortcut.Target = uninstaller.FileNumber;
  shortcut.IconFile = kNoFile;
  shortcut.LinkPath = uninstaller.MenuLinkPath;
  shortcut.LinkName = uninstaller.LinkName;
  shortcut.Description = uninstaller.Description;
  shortcut.Arguments = "\"" + uninstaller.LogPath + "\"";
  lists.ShortcutList.push_back(std::move(shortcut));
}

}  // namespace vantro
