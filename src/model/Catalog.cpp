#include "model/Catalog.h"

#include <algorithm>

#include "package/CatalogComponents.h"
#include "package/CatalogFileTypes.h"
#include "package/CatalogFinishOptions.h"
#include "package/CatalogLogOptions.h"
#include "package/RegistryData.h"
#include "shared/AnsiText.h"

namespace vantro {

std::string TFileType::DisplayText() const {
  std::string text = Extension + " -> " + Description;
  if (Actions.empty()) return text;
  text += " (";
  for (size_t i = 0; i < Actions.size(); ++i) {
    if (i > 0) text += ", ";
    text += Actions[i].Key;
  }
  return text + ")";
}

TFileTypeAction* TFileType::FindAction(std::string_view verb) {
  const std::string key = AnsiLowerCase(verb);
  for (TAction& action : Actions)
    if (action.Key == key) return action.Action.get();
  return nullptr;
}

void TCatalog::ReadComponents(TPlainReader& package) {
  Components.clear();
  for (TComponentRecord& record : DecodeComponents(package)) {
    auto component = std::make_unique<TComponentData>();
    component->Selected = record.Selected;
    component->Optional = record.Optional;
    component->Name = std::move(record.Name);
    component->Description = std::move(record.Description);
    // The count byte keeps them within the array.
    component->DependencyCount = static_cast<uint8_t>(record.Dependencies.size());
    std::copy(record.Dependencies.begin(), record.Dependencies.end(),
              component->Dependencies.begin());
    Components.push_back(std::move(component));
  }
}

void TCatalog::ReadFileTable(TPlainReader& package, size_t extractedCount) {
  TFileTable table = DecodeFileTable(package, extractedCount);
  ExtractedCount = table.ExtractedCount;
  FileNames = std::move(table.FileNames);
  FileOffsets = std::move(table.FileOffsets);
  FileDates = std::move(table.FileDates);
  FileVersions = std::move(table.FileVersions);
  FileSizes = std::move(table.FileSizes);
  FileCrcs = std::move(table.FileCrcs);
}

namespace {

// The stored tree as the model holds it: a top-level folder's line is its expanded name, which
// gives the folder and everything below it its shared mark; deeper lines are the stored names.
void TakeFolderContent(TFolderRecord& record, TComponentFolder& folder, bool topLevel,
                       const TInstallFolders& folders) {
  folder.Entries = std::move(record.Entries);
  for (TFolderRecord& subrecord : record.Folders) {
    auto subfolder = std::make_unique<TComponentFolder>();
    subfolder->RawName = std::move(subrecord.Name);
    std::string line;
    if (topLevel) {
      bool shared = false;
      line = folders.ExpandPlaceholder(subfolder->RawName, shared);
      subfolder->Shared = shared;
    } else {
      subfolder->Shared = folder.Shared;
      line = subfolder->RawName;
    }
    TComponentFolder& added = *subfolder;
    folder.Lines.push_back({std::move(line), std::move(subfolder)});
    TakeFolderContent(subrecord, added, false, folders);
  }
}

}  // namespace

void TCatalog::ReadComponentFolders(TPlainReader& package, const TInstallFolders& folders) {
  std::vector<TFolderRecord> roots =
      DecodeComponentFolders(package, Components.size(), FileCount());
  for (size_t number = 0; number < Components.size(); ++number) {
    TComponentFolder& root = Components[number]->RootFolder;
    root = TComponentFolder();
    TakeFolderContent(roots[number], root, true, folders);
  }
}

void TCatalog::ReadRegistryData(TPlainReader& package) {
  RegistryData = DecodeRegistrySection(package);
}

void TCatalog::ReadFileTypes(TPlainReader& package) {
  FileTypes.clear();
  TFileTypesSection section = DecodeFileTypes(package, FileCount());
  for (TFileTypeRecord& record : section.Types) {
    auto type = std::make_unique<TFileType>();
    type->Register = section.Register;
    type->Description = std::move(record.Description);
    type->Extension = std::move(record.Extension);
    type->IconFile = record.IconFile;
    type->IconIndex = record.IconIndex;
    for (TFileTypeActionRecord& actionRecord : record.Actions) {
      auto action = std::make_unique<TFileTypeAction>();
      action->Verb = std::move(actionRecord.Verb);
      action->Program = actionRecord.Program;
      action->Arguments = std::move(actionRecord.Arguments);
      type->Actions.push_back({AnsiLowerCase(action->Verb), std::move(action)});
    }
    std::string text = type->DisplayText();
    FileTypes.push_back({std::move(text), std::move(type)});
  }
}

void TCatalog::ReadFinishOptions(TPlainReader& package) {
  TFinishOptions options = DecodeFinishOptions(package, FileCount());
  CompletionFlags = options.CompletionFlags;
  RunFile = options.RunFile;
  RunParams = std::move(options.RunParams);
}

void TCatalog::ReadLogOptions(TPlainReader& package) {
  TLogOptions options = DecodeLogOptions(package, FileCount());
  LogCommandFile = options.LogCommandFile;
  LogCommandParams = std::move(options.LogCommandParams);
  UninstallShortcut = options.UninstallShortcut;
}

void TCatalog::Read(TPlainReader& package, size_t extractedCount, const TInstallFolders& folders) {
  ReadComponents(package);
  ReadFileTable(package, extractedCount);
  ReadComponentFolders(package, folders);
  ReadRegistryData(package);
  ReadFileTypes(package);
  ReadFinishOptions(package);
  ReadLogOptions(package);
}

void TCatalog::ReexpandComponentFolders(const TInstallFolders& folders) {
  for (const auto& component : Components)
    for (TComponentFolder::TLine& line : component->RootFolder.Lines)
      line.Text = folders.ExpandPlaceholder(line.Folder->RawName);
}

bool TCatalog::UsesFolder(const TInstallFolders& folders, std::string_view name) const {
  const std::string key = AnsiUpperCase(name);
  const auto startsWith = [&key](std::string_view text) {
    return AnsiUpperCase(text.substr(0, key.size())) == key;
  };
  if (key == "%APPFOLDER%" || (key == "%APPMENU%" && UninstallShortcut != 0)) return true;
  for (const auto& component : Components)
    for (const TComponentFolder::TLine& line : component->RootFolder.Lines)
      if (startsWith(line.Folder->RawName)) return true;
  if (AnsiUpperCase(RegistryData).find(key) != std::string::npos) return true;
  for (size_t i = 0; i < folders.SpecialFolders.Count(); ++i)
    if (!AnsiSameText(folders.SpecialFolders.Name(i), key) &&
        startsWith(folders.SpecialFolders.Folder(i).Path))
      return true;
  return false;
}

}  // namespace vantro
