// The package catalog: what a package installs. Seven sections follow the support files, with
// no headers and no offsets, each read by its reader in this order from the package's current
// position; each section's bytes are pictured in its codec, which decodes and encodes it:
//
// 1 ReadComponents       package/CatalogComponents.h
// 2 ReadFileTable        package/CatalogFileTable.h
// 3 ReadComponentFolders package/CatalogFolders.h (the folder entries too)
// 4 ReadRegistryData     package/RegistryData.h
// 5 ReadFileTypes        package/CatalogFileTypes.h
// 6 ReadFinishOptions    package/CatalogFinishOptions.h
// 7 ReadLogOptions       package/CatalogLogOptions.h
//
// The readers check every limit that later steps rely on (dependency numbers below the number
// of components, file numbers below F, records complete within their strings, entries of known
// kinds, F at most 65535, registry keys nested within their limit) and reject a package that
// breaks one with EPackageError naming it. The limits are in package/PackageFormat.h.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/Folders.h"
#include "package/CatalogFileTable.h"
#include "package/CatalogFolders.h"
#include "package/PlainReader.h"

namespace vantro {

// A folder of a component's tree: its lines are the names of its subfolders in package order,
// each with the subfolder as its object. A top-level line holds the expanded name, RawName the
// stored one; deeper lines and RawNames hold the stored name.
class TComponentFolder {
 public:
  struct TLine {
    std::string Text;
    std::unique_ptr<TComponentFolder> Folder;
  };

  std::vector<TLine> Lines;
  std::string RawName;
  bool Shared = false;
  std::string Entries;  // the entry bytes; empty when the folder has none

  size_t Count() const { return Lines.size(); }
  const std::string& Line(size_t index) const { return Lines.at(index).Text; }
  TComponentFolder& Folder(size_t index) { return *Lines.at(index).Folder; }
  const TComponentFolder& Folder(size_t index) const { return *Lines.at(index).Folder; }
};

// A component as the package describes it, with its selection. What an earlier installation
// had of it is the run's state (model/RunState.h).
struct TComponentData {
  bool Optional = false;       // the user may change the selection
  bool Selected = false;       // to be installed
  bool Required = false;       // needed by a selected or required component
  bool SavedSelected = false;  // Selected when the components page opened
  std::string Name;
  std::string Description;
  std::array<uint8_t, 256> Dependencies{};  // the first DependencyCount are used
  uint8_t DependencyCount = 0;
  TComponentFolder RootFolder;
};

// A file type's verb as the package gives it.
struct TFileTypeAction {
  std::string Verb;  // as stored
  uint16_t Program = kNoFile;
  std::string Arguments;
};

// A file type as the package gives it, and whether it is to be registered. The values it had on
// the machine before are the run's state (model/RunState.h); the check box that shows it belongs
// to the advanced page.
struct TFileType {
  struct TAction {
    std::string Key;  // the verb in ANSI lower case
    std::unique_ptr<TFileTypeAction> Action;
  };

  bool Register = false;
  std::string Description;
  std::string Extension;  // with its leading dot
  uint16_t IconFile = kNoFile;
  uint8_t IconIndex = 0;
  std::vector<TAction> Actions;  // in package order

  // Extension + " -> " + Description, and the action keys in parentheses when it has actions.
  std::string DisplayText() const;
  // The first action under this key (compared in ANSI lower case), or null.
  TFileTypeAction* FindAction(std::string_view verb);
};

// What the package installs, as its catalog sections give it. Where the run places each file is
// the run's state (model/RunState.h).
class TCatalog {
 public:
  struct TFileTypeLine {
    std::string Text;  // the display text
    std::unique_ptr<TFileType> Type;
  };

  std::vector<std::unique_ptr<TComponentData>> Components;
  std::vector<std::string> FileNames;
  // Per file number, support files first (F slots each).
  std::vector<int32_t> FileOffsets;
  std::vector<uint32_t> FileDates;
  std::vector<TFileVersion> FileVersions;
  std::vector<uint32_t> FileSizes;
  std::vector<uint32_t> FileCrcs;
  std::string RegistryData;
  std::vector<TFileTypeLine> FileTypes;
  uint8_t CompletionFlags = 0;
  uint16_t RunFile = 0;
  std::string RunParams;
  uint16_t LogCommandFile = 0;
  std::string LogCommandParams;
  uint8_t UninstallShortcut = 0;

  // The number of files, F; 0 until ReadFileTable.
  size_t FileCount() const { return FileOffsets.size(); }
  // The support files extracted before the catalog, whose numbers come first.
  size_t ExtractedCount = 0;

  // The seven readers, to be called in this order.
  void ReadComponents(TPlainReader& package);
  void ReadFileTable(TPlainReader& package, size_t extractedCount);
  void ReadComponentFolders(TPlainReader& package, const TInstallFolders& folders);
  void ReadRegistryData(TPlainReader& package);
  void ReadFileTypes(TPlainReader& package);
  void ReadFinishOptions(TPlainReader& package);
  void ReadLogOptions(TPlainReader& package);
  // All seven in order.
  void Read(TPlainReader& package, size_t extractedCount, const TInstallFolders& folders);

  // Expands every top-level folder line again from its RawName; Shared stays as it was.
  void ReexpandComponentFolders(const TInstallFolders& folders);

  // Whether the installation puts anything where the special folder of this placeholder name
  // ("%APPFOLDER%") points: the log always goes to the application folder; otherwise a component
  // folder, the registry data, the uninstaller's shortcut or another special folder names it.
  bool UsesFolder(const TInstallFolders& folders, std::string_view name) const;
};

}  // namespace vantro
