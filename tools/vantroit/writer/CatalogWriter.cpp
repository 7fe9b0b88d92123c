#include "vantroit/writer/CatalogWriter.h"

#include "package/unZLIB.h"
#include "shared/ByteWriter.h"
#include "shared/Exceptions.h"

namespace vantroit {

namespace {

using vantro::AppendByte;
using vantro::AppendInt32;
using vantro::AppendUInt16;
using vantro::CompressedString;
using vantro::EConvertError;

void AppendShortText(std::string& out, const std::string& text, const std::string& field) {
  if (text.size() > vantro::kMaxShortText)
    throw EConvertError("The " + field + " \"" + text + "\" is longer than " +
                        std::to_string(vantro::kMaxShortText) + " bytes");
  AppendByte(out, static_cast<uint8_t>(text.size()));
  out += text;
}

void AppendMarkedText(std::string& out, const std::string& text, const std::string& field) {
  if (text.find(vantro::kFieldEndMark) != std::string::npos)
    throw EConvertError("The " + field + " \"" + text + "\" holds the character 12, which ends it");
  out += text;
  out += vantro::kFieldEndMark;
}

void AppendIconIndex(std::string& out, uint8_t index, const std::string& field) {
  if (index > vantro::kIconIndexMask)
    throw EConvertError("The icon index of " + field + " is above " +
                        std::to_string(vantro::kIconIndexMask));
  AppendByte(out, index);
}

void AppendFolderContent(std::string& out, const TFolderDef& folder) {
  for (const TFolderDef& subfolder : folder.Folders) {
    if (subfolder.Name.size() > vantro::kMaxFolderName)
      throw EConvertError("The folder name \"" + subfolder.Name + "\" is longer than " +
                          std::to_string(vantro::kMaxFolderName) + " bytes");
    AppendByte(out, static_cast<uint8_t>(subfolder.Name.size()));
    out += subfolder.Name;
    AppendFolderContent(out, subfolder);
  }
  if (folder.Entries.empty()) {
    AppendByte(out, vantro::kFolderEndMark);
  } else {
    AppendByte(out, vantro::kFolderEntriesMark);
    out += CompressedString(EncodeEntries(folder.Entries));
  }
}

class TFileTableSection : public TCatalogSection {
 public:
  explicit TFileTableSection(const TCatalogDef& catalog) : Catalog(catalog) {}
  std::string Encode(const TPackageLayout& layout) const override {
    return EncodeFileTable(Catalog, layout);
  }

 private:
  TCatalogDef Catalog;
};

}  // namespace

std::string EncodeEntries(const std::vector<vantro::TFolderEntry>& entries) {
  using vantro::TEntryKind;
  std::string out;
  for (const vantro::TFolderEntry& entry : entries) {
    switch (entry.Kind) {
      case TEntryKind::File:
        if (entry.Overwrite > vantro::kFileEntryOverwrite)
          throw EConvertError("An entry's overwrite mode is above " +
                              std::to_string(vantro::kFileEntryOverwrite));
        AppendByte(out,
                   static_cast<uint8_t>(vantro::EntryKindByte(TEntryKind::File) | entry.Overwrite |
                                        (entry.SelfRegister ? vantro::kFileEntrySelfRegister : 0)));
        AppendUInt16(out, entry.FileNumber);
        break;
      case TEntryKind::Shortcut:
        AppendByte(out, vantro::EntryKindByte(TEntryKind::Shortcut));
        AppendUInt16(out, entry.Target);
        AppendShortText(out, entry.LinkName, "shortcut name");
        AppendShortText(out, entry.Description, "shortcut description");
        AppendShortText(out, entry.Arguments, "shortcut arguments");
        AppendIconIndex(out, entry.IconIndex, "a shortcut");
        AppendUInt16(out, entry.IconFile);
        break;
      case TEntryKind::Url:
        AppendByte(out, vantro::EntryKindByte(TEntryKind::Url));
        AppendShortText(out, entry.URL, "Internet shortcut address");
        AppendShortText(out, entry.Name, "Internet shortcut name");
        AppendIconIndex(out, entry.IconIndex, "an Internet shortcut");
        AppendUInt16(out, entry.IconFile);
        break;
    }
  }
  return out;
}

std::string EncodeComponents(const std::vector<TComponentDef>& components) {
  if (components.size() > vantro::kMaxComponents)
    throw EConvertError("A package holds at most " + std::to_string(vantro::kMaxComponents) +
                        " components");
  std::string out;
  AppendByte(out, static_cast<uint8_t>(components.size()));
  for (const TComponentDef& component : components) {
    std::string record;
    AppendByte(record, static_cast<uint8_t>((component.Selected ? vantro::kComponentSelected : 0) |
                                            (component.Optional ? vantro::kComponentOptional : 0)));
    AppendShortText(record, component.Name, "component name");
    if (component.Dependencies.size() > 255)
      throw EConvertError("The component " + component.Name + " has more than 255 dependencies");
    AppendByte(record, static_cast<uint8_t>(component.Dependencies.size()));
    for (uint8_t dependency : component.Dependencies) AppendByte(record, dependency);
    record += component.Description;
    out += CompressedString(record);
  }
  return out;
}

std::string EncodeFileTable(const TCatalogDef& catalog, const TPackageLayout& layout) {
  if (catalog.FileNames.size() != catalog.StoredFiles.size() ||
      catalog.FileNames.size() != layout.StoredFiles.size())
    throw vantro::Exception("The file table names " + std::to_string(catalog.FileNames.size()) +
                            " files, but the package stores " +
                            std::to_string(layout.StoredFiles.size()));
  if (catalog.SupportFiles.size() != size_t(layout.SupportFileCount))
    throw vantro::Exception("The file table has " + std::to_string(catalog.SupportFiles.size()) +
                            " support file rows, but the package has " +
                            std::to_string(layout.SupportFileCount) + " support files");
  std::string names;
  for (const std::string& name : catalog.FileNames) {
    // The names are one text, a line each, which a zero byte would end.
    if (name.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos || name.empty())
      throw EConvertError("The stored file name \"" + name +
                          "\" is empty or holds a line break or a zero byte");
    names += name + "\r\n";
  }
  std::string out = CompressedString(names);
  const size_t support = catalog.SupportFiles.size();
  const size_t count = support + catalog.FileNames.size();
  if (count > vantro::kMaxFiles)
    throw EConvertError("A package holds at most " + std::to_string(vantro::kMaxFiles) +
                        " files, not " + std::to_string(count));
  const auto each = [&](auto supportValue, auto storedValue) {
    for (size_t i = 0; i < count; ++i)
      i < support ? supportValue(catalog.SupportFiles[i]) : storedValue(i - support);
  };
  each([&](const TSupportFileRow&) { AppendInt32(out, vantro::kFileInTempFolder); },
       [&](size_t i) { AppendInt32(out, layout.StoredFiles[i].Offset); });
  each([&](const TSupportFileRow& row) { AppendInt32(out, int32_t(row.Metadata.Date)); },
       [&](size_t i) { AppendInt32(out, int32_t(catalog.StoredFiles[i].Date)); });
  const auto version = [&](const vantro::TFileVersion& v) {
    AppendInt32(out, int32_t(v.Low));
    AppendInt32(out, int32_t(v.High));
  };
  each([&](const TSupportFileRow& row) { version(row.Metadata.Version); },
       [&](size_t i) { version(catalog.StoredFiles[i].Version); });
  each([&](const TSupportFileRow& row) { AppendInt32(out, int32_t(row.Size)); },
       [&](size_t i) { AppendInt32(out, int32_t(layout.StoredFiles[i].Size)); });
  each([&](const TSupportFileRow& row) { AppendInt32(out, int32_t(row.Crc)); },
       [&](size_t i) { AppendInt32(out, int32_t(layout.StoredFiles[i].Crc)); });
  return out;
}

std::string EncodeComponentFolders(const std::vector<TFolderDef>& roots) {
  std::string out;
  for (const TFolderDef& root : roots) AppendFolderContent(out, root);
  return out;
}

std::string EncodeRegistryData(const std::string& data) { return CompressedString(data); }

std::string EncodeFileTypes(bool registerTypes, const std::vector<TFileTypeDef>& types) {
  std::string text;
  AppendByte(text, registerTypes ? 1 : 0);
  for (const TFileTypeDef& type : types) {
    AppendMarkedText(text, type.Description, "file type description");
    AppendMarkedText(text, type.Extension, "file type extension");
    AppendUInt16(text, type.IconFile);
    AppendByte(text, type.IconIndex);
    if (type.Actions.size() > 255)
      throw EConvertError("The file type " + type.Extension + " has more than 255 verbs");
    AppendByte(text, static_cast<uint8_t>(type.Actions.size()));
    for (const TFileTypeActionDef& action : type.Actions) {
      AppendMarkedText(text, action.Verb, "verb");
      AppendUInt16(text, action.Program);
      AppendMarkedText(text, action.Arguments, "verb arguments");
    }
  }
  return CompressedString(text);
}

std::string EncodeFinishOptions(uint8_t completionFlags, uint16_t runFile,
                                const std::string& runParams) {
  std::string out;
  AppendByte(out, completionFlags);
  if (completionFlags & vantro::cfRunFile) {
    AppendUInt16(out, runFile);
    out += CompressedString(runParams);
  }
  return out;
}

std::string EncodeLogOptions(uint16_t logCommandFile, const std::string& logCommandParams,
                             uint8_t uninstallShortcut) {
  std::string out;
  AppendUInt16(out, logCommandFile);
  if (logCommandFile != vantro::kNoLogCommand) out += CompressedString(logCommandParams);
  AppendByte(out, uninstallShortcut);
  return out;
}

void AddCatalog(TPackageWriter& writer, TCatalogDef catalog) {
  writer.AddCatalogSection(EncodeComponents(catalog.Components));
  const std::string folders = EncodeComponentFolders(catalog.Folders);
  const std::string registry = EncodeRegistryData(catalog.RegistryData);
  const std::string types = EncodeFileTypes(catalog.RegisterFileTypes, catalog.FileTypes);
  const std::string finish =
      EncodeFinishOptions(catalog.CompletionFlags, catalog.RunFile, catalog.RunParams);
  const std::string log =
      EncodeLogOptions(catalog.LogCommandFile, catalog.LogCommandParams, catalog.UninstallShortcut);
  writer.AddCatalogSection(std::make_unique<TFileTableSection>(catalog));
  writer.AddCatalogSection(folders);
  writer.AddCatalogSection(registry);
  writer.AddCatalogSection(types);
  writer.AddCatalogSection(finish);
  writer.AddCatalogSection(log);
}

}  // namespace vantroit
