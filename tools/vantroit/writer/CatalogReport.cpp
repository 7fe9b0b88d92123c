#include "vantroit/writer/CatalogReport.h"

#include "model/Catalog.h"
#include "package/RegistryData.h"
#include "vantroit/writer/Windows1252.h"

namespace vantroit {

namespace {

std::string Text(const std::string& ansi) { return Utf8FromWindows1252(ansi); }

TJson EntryJson(const vantro::TFolderEntry& entry) {
  switch (entry.Kind) {
    case vantro::TEntryKind::File:
      return TJson{{"Kind", "file"},
                   {"FileNumber", entry.FileNumber},
                   {"Overwrite", entry.Overwrite},
                   {"SelfRegister", entry.SelfRegister}};
    case vantro::TEntryKind::Shortcut:
      return TJson{{"Kind", "shortcut"},
                   {"Target", entry.Target},
                   {"LinkName", Text(entry.LinkName)},
                   {"Description", Text(entry.Description)},
                   {"Arguments", Text(entry.Arguments)},
                   {"IconIndex", entry.IconIndex},
                   {"IconFile", entry.IconFile}};
    case vantro::TEntryKind::Url:
      return TJson{{"Kind", "url"},
                   {"URL", Text(entry.URL)},
                   {"Name", Text(entry.Name)},
                   {"IconIndex", entry.IconIndex},
                   {"IconFile", entry.IconFile}};
  }
  return nullptr;
}

TJson FolderJson(const vantro::TComponentFolder& folder) {
  TJson subfolders = TJson::array();
  for (size_t i = 0; i < folder.Count(); ++i) subfolders.push_back(FolderJson(folder.Folder(i)));
  TJson entries = TJson::array();
  for (const vantro::TFolderEntry& entry : vantro::DecodeEntries(folder.Entries))
    entries.push_back(EntryJson(entry));
  return TJson{{"RawName", Text(folder.RawName)}, {"Folders", subfolders}, {"Entries", entries}};
}

const char* OperationName(vantro::TRegistryOperation::TKind kind) {
  using TKind = vantro::TRegistryOperation::TKind;
  switch (kind) {
    case TKind::OpenKey:
      return "key";
    case TKind::RecordValue:
      return "record";
    case TKind::StringValue:
      return "string";
    case TKind::DwordValue:
      return "dword";
    case TKind::RecordKey:
      return "recordKey";
  }
  return "";
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    out += digits[static_cast<uint8_t>(c) >> 4];
    out += digits[static_cast<uint8_t>(c) & 15];
  }
  return out;
}

}  // namespace

void InspectCatalog(vantro::TPlainReader& reader, const std::vector<std::string>& supportNames,
                    TJson& json) {
  vantro::TCatalog catalog;
  // No folders are known here, so the top-level folder lines stay as stored.
  catalog.Read(reader, supportNames.size(), vantro::TInstallFolders());

  TJson components = TJson::array();
  for (const auto& component : catalog.Components) {
    TJson dependencies = TJson::array();
    for (size_t i = 0; i < component->DependencyCount; ++i)
      dependencies.push_back(component->Dependencies[i]);
    components.push_back(TJson{{"Name", Text(component->Name)},
                               {"Description", Text(component->Description)},
                               {"Selected", component->Selected},
                               {"Optional", component->Optional},
                               {"Dependencies", dependencies}});
  }
  json["Components"] = components;

  TJson names = TJson::array();
  for (const std::string& name : catalog.FileNames) names.push_back(Text(name));
  json["FileNames"] = names;

  TJson files = TJson::array();
  for (size_t n = 0; n < catalog.FileCount(); ++n) {
    const std::string& name =
        n < supportNames.size() ? supportNames[n] : catalog.FileNames[n - supportNames.size()];
    const vantro::TFileVersion& version = catalog.FileVersions[n];
    files.push_back(
        TJson{{"Number", n},
              {"Name", Text(name)},
              {"Offset", catalog.FileOffsets[n]},
              {"Date", catalog.FileDates[n]},
              {"Version", version.HasVersion() ? TJson{version.Low, version.High} : TJson(nullptr)},
              {"Size", catalog.FileSizes[n]},
              {"Crc", catalog.FileCrcs[n]}});
  }
  json["Files"] = files;

  TJson folders = TJson::array();
  for (const auto& component : catalog.Components)
    folders.push_back(FolderJson(component->RootFolder));
  json["Folders"] = folders;

  TJson registry = TJson::array();
  const vantro::TRegistryData decoded = vantro::DecodeRegistryData(catalog.RegistryData);
  for (const vantro::TRegistryOperation& operation : decoded.Operations) {
    TJson record{{"Kind", OperationName(operation.Kind)},
                 {"Key", Text(decoded.KeyPath(operation.Key))}};
    using TKind = vantro::TRegistryOperation::TKind;
    if (operation.Kind != TKind::OpenKey && operation.Kind != TKind::RecordKey)
      record["Name"] = Text(decoded.ValueNames[operation.ValueName]);
    if (operation.Kind == TKind::StringValue) record["Data"] = Text(operation.Text);
    if (operation.Kind == TKind::DwordValue) record["Data"] = operation.Number;
    if (!decoded.Root(operation.Key).KnownRoot) record["UnknownRoot"] = true;
    registry.push_back(record);
  }
  json["RegistryData"] = registry;
  json["RegistryDataHex"] = Hex(catalog.RegistryData);

  TJson types = TJson::array();
  for (const auto& line : catalog.FileTypes) {
    const vantro::TFileType& type = *line.Type;
    TJson actions = TJson::array();
    for (const auto& action : type.Actions)
      actions.push_back(TJson{{"Verb", Text(action.Action->Verb)},
                              {"Program", action.Action->Program},
                              {"Arguments", Text(action.Action->Arguments)}});
    types.push_back(TJson{{"DisplayText", Text(line.Text)},
                          {"Register", type.Register},
                          {"Description", Text(type.Description)},
                          {"Extension", Text(type.Extension)},
                          {"IconFile", type.IconFile},
                          {"IconIndex", type.IconIndex},
                          {"Actions", actions}});
  }
  json["FileTypes"] = types;
  json["CompletionFlags"] = catalog.CompletionFlags;
  json["RunFile"] = catalog.RunFile;
  json["RunParams"] = Text(catalog.RunParams);
  json["LogCommandFile"] = catalog.LogCommandFile;
  json["LogCommandParams"] = Text(catalog.LogCommandParams);
  json["UninstallShortcut"] = catalog.UninstallShortcut;
}

}  // namespace vantroit
