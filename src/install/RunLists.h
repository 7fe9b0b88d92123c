// The lists an installation run works through, built from the component folder trees of the
// components it installs: the files to copy, the shortcuts and the Internet shortcuts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/Catalog.h"

namespace vantro {

struct TCopyData {
  std::string DestPath;  // folder + "\" + the file's name
  uint16_t FileNumber = 0;
  bool Shared = false;    // the folder's shared mark
  uint8_t Overwrite = 0;  // 0 replace, 1 replace an older file, 2 or 3 keep an existing file
  bool SelfRegister = false;
  bool operator==(const TCopyData&) const = default;
};

struct TShortcutData {
  uint16_t Target = 0;
  uint16_t IconFile = kNoFile;
  std::string LinkPath;  // folder + "\" + the target's name with the extension ".lnk"
  std::string LinkName;  // when not empty the shortcut file takes this name (+ ".lnk")
  std::string Description;
  std::string Arguments;
  uint8_t IconIndex = 0;
  bool operator==(const TShortcutData&) const = default;
};

struct TURLData {
  std::string URL;
  std::string Name;
  std::string LinkPath;  // folder + "\" + Name + ".url"
  uint16_t IconFile = kNoFile;
  uint8_t IconIndex = 0;
  bool operator==(const TURLData&) const = default;
};

// The files to install: the uninstaller first, then ascending by file number, entries with the
// same number in the order they were added.
class TCopyList {
 public:
  // Inserts after the last entry whose file number is not greater.
  void Insert(TCopyData entry);
  // Puts the uninstaller's entry ahead of all others; once.
  void PutFirst(TCopyData entry);

  const std::vector<TCopyData>& Entries() const { return Items; }
  size_t Count() const { return Items.size(); }
  bool Empty() const { return Items.empty(); }
  auto begin() const { return Items.begin(); }
  auto end() const { return Items.end(); }

 private:
  std::vector<TCopyData> Items;
  bool HasFirst = false;
};

struct TRunLists {
  TCopyList CopyList;
  std::vector<TShortcutData> ShortcutList;  // catalog order, the uninstaller's last
  std::vector<TURLData> URLList;            // catalog order
};

// The name of file number n: an extracted support file's name below their count, else the
// stored file's.
using TFileNameOf = std::function<const std::string&(uint16_t fileNumber)>;

// Walks one folder of a component's tree under path (empty for the root, whose lines are
// destination paths): every subfolder first, in order, then the folder's own entries. A file
// entry goes into the copy list and sets installedPaths[n] (a later entry for the same number
// replaces an earlier one); a shortcut is named after its target with the extension ".lnk"; an
// Internet shortcut after its Name with ".url". A file number beyond installedPaths raises
// EPackageError.
void WalkComponentFolder(const std::string& path, const TComponentFolder& folder,
                         const TFileNameOf& fileNameOf, std::vector<std::string>& installedPaths,
                         TRunLists& lists);

// The uninstaller's entries. Its copy entry: the Windows folder + "\UnVantro.exe", shared,
// replaced only by a newer copy, put first. Its shortcut, when wanted: menuLinkPath is
// "%APPMENU%\UnVantro.lnk" expanded (dropped when it still begins with "%": no program menu
// folder), named linkName, described by description, with the log path in double quotes as its
// arguments, appended last.
struct TUninstallerEntry {
  uint16_t FileNumber = 0;  // the package's last file number
  std::string WindowsFolder;
  bool WantShortcut = false;
  std::string MenuLinkPath;
  std::string LinkName;     // UI text 65 formatted with the product title
  std::string Description;  // UI text 59 formatted with the product title
  std::string LogPath;
};
void AddUninstallerEntries(const TUninstallerEntry& uninstaller,
                           std::vector<std::string>& installedPaths, TRunLists& lists);

}  // namespace vantro
