#include "model/Catalog.h"

#include "package/RegistryData.h"
#include "package/unZLIB.h"
#include "shared/AnsiText.h"
#include "shared/ByteReader.h"
#include "shared/Exceptions.h"
#include "shared/TextLines.h"

namespace vantro {

namespace {

[[noreturn]] void Damaged(const std::string& what) {
  throw EPackageError("The package is damaged: " + what + ".");
}

std::string ComponentName(size_t number) { return "component " + std::to_string(number); }

}  // namespace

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
  const size_t count = package.ReadByte();
  for (size_t number = 0; number < count; ++number) {
    const std::string bytes = ReadCompressedString(package, kCatalogBlock);
    const std::string where = ComponentName(number);
    auto component = std::make_unique<TComponentData>();
    TByteReader record(bytes, "the record of " + where);
    const uint8_t flags = record.Byte("flags");
    component->Selected = (flags & kComponentSelected) != 0;
    component->Optional = (flags & kComponentOptional) != 0;
    component->Name = record.ShortString("name");
    const size_t dependencyCount = record.Byte("dependency count");
    const std::string_view dependencies = record.Bytes(dependencyCount, "dependencies");
    component->DependencyCount = static_cast<uint8_t>(dependencyCount);
    for (size_t i = 0; i < dependencyCount; ++i) {
      const uint8_t dependency = static_cast<uint8_t>(dependencies[i]);
      if (dependency >= count)
        Damaged(where + " depends on component " + std::to_string(dependency) +
                ", but the package has " + std::to_string(count) + " components");
      component->Dependencies[i] = dependency;
    }
    component->Description = record.Rest();
    Components.push_back(std::move(component));
  }
}

void TCatalog::ReadFileTable(TPlainReader& package, size_t extractedCount) {
  FileNames = SplitTextLines(ReadCompressedString(package, kCatalogBlock));
  ExtractedCount = extractedCount;
  const size_t count = extractedCount + FileNames.size();
  // Numbers are 16 bits and FFFF stands for no file.
  if (count > kMaxFiles)
    Damaged("the file table has " + std::to_string(count) + " files, more than " +
            std::to_string(kMaxFiles));
  // The last file is the uninstaller, which every package carries.
  if (count == 0) Damaged("the file table names no files, not even the uninstaller");
  // Check the tables against the bytes present before allocating them.
  if (static_cast<uint64_t>(package.BytesLeft()) < count * uint64_t(kFileTableBytesPerFile) ||
      package.BytesLeft() < 0)
    Damaged("the file table of " + std::to_string(count) + " files is cut short");
  FileOffsets.assign(count, 0);
  FileDates.assign(count, 0);
  FileVersions.assign(count, {});
  FileSizes.assign(count, 0);
  FileCrcs.assign(count, 0);
  for (int32_t& offset : FileOffsets) offset = package.ReadInt32();
  for (uint32_t& date : FileDates) date = static_cast<uint32_t>(package.ReadInt32());
  for (TFileVersion& version : FileVersions) {
    version.Low = static_cast<uint32_t>(package.ReadInt32());
    version.High = static_cast<uint32_t>(package.ReadInt32());
  }
  for (uint32_t& size : FileSizes) size = static_cast<uint32_t>(package.ReadInt32());
  for (uint32_t& crc : FileCrcs) crc = static_cast<uint32_t>(package.ReadInt32());
}

void TCatalog::CheckFileNumber(uint16_t number, const std::string& where) const {
  if (number >= FileCount())
    Damaged(where + " names file number " + std::to_string(number) + ", but the package has " +
            std::to_string(FileCount()) + " files");
}

void TCatalog::CheckEntries(const std::string& entries, const std::string& where) const {
  for (const TFolderEntry& entry : DecodeEntries(entries)) {
    switch (entry.Kind) {
      case TEntryKind::File:
        CheckFileNumber(entry.FileNumber, "a file entry of " + where);
        break;
      case TEntryKind::Shortcut:
        CheckFileNumber(entry.Target, "a shortcut of " + where);
        if (entry.IconFile != kNoFile)
          CheckFileNumber(entry.IconFile, "a shortcut's icon of " + where);
        break;
      case TEntryKind::Url:
        if (entry.IconFile != kNoFile)
          CheckFileNumber(entry.IconFile, "an Internet shortcut's icon of " + where);
        break;
    }
  }
}

void TCatalog::ReadFolderContent(TPlainReader& package, TComponentFolder& folder, bool topLevel,
                                 const TInstallFolders& folders, const std::string& where,
                                 int depth) {
  if (depth > kMaxFolderDepth)
    Damaged("the folder tree of " + where + " is nested more than " +
            std::to_string(kMaxFolderDepth) + " levels deep");
  uint8_t length = package.ReadByte();
  while (length < kFolderEntriesMark) {
    auto subfolder = std::make_unique<TComponentFolder>();
    subfolder->RawName = package.ReadBytes(length);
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
    ReadFolderContent(package, added, false, folders, where, depth + 1);
    length = package.ReadByte();
  }
  if (length == kFolderEntriesMark) {
    folder.Entries = ReadCompressedString(package, kCatalogBlock);
    CheckEntries(folder.Entries, where);
  }
}

void TCatalog::ReadComponentFolders(TPlainReader& package, const TInstallFolders& folders) {
  for (size_t number = 0; number < Components.size(); ++number) {
    TComponentFolder& root = Components[number]->RootFolder;
    root = TComponentFolder();
    ReadFolderContent(package, root, true, folders, ComponentName(number), 0);
  }
}

void TCatalog::ReadRegistryData(TPlainReader& package) {
  RegistryData = ReadCompressedString(package, kCatalogBlock);
  // Decoded once here so that a block the run could not carry out rejects the package now.
  DecodeRegistryData(RegistryData);
}

void TCatalog::ReadFileTypes(TPlainReader& package) {
  FileTypes.clear();
  const std::string bytes = ReadCompressedString(package, kCatalogBlock);
  if (bytes.empty()) return;
  const bool registerTypes = bytes[0] != 0;
  TByteReader fields(bytes, "a file type record");
  fields.Skip(1, "register flag");
  while (!fields.AtEnd()) {
    auto type = std::make_unique<TFileType>();
    type->Register = registerTypes;
    type->Description = fields.Until(kFieldEndMark, "description");
    type->Extension = fields.Until(kFieldEndMark, "extension");
    const std::string where = "the file type " + type->Extension;
    type->IconFile = fields.UInt16("icon file");
    if (type->IconFile != kNoFile) CheckFileNumber(type->IconFile, "the icon of " + where);
    type->IconIndex = fields.Byte("icon index");
    const size_t actionCount = fields.Byte("action count");
    for (size_t i = 0; i < actionCount; ++i) {
      auto action = std::make_unique<TFileTypeAction>();
      action->Verb = fields.Until(kFieldEndMark, "verb");
      action->Program = fields.UInt16("program");
      if (action->Program != kNoFile)
        CheckFileNumber(action->Program, "the verb " + action->Verb + " of " + where);
      action->Arguments = fields.Until(kFieldEndMark, "arguments");
      type->Actions.push_back({AnsiLowerCase(action->Verb), std::move(action)});
    }
    std::string text = type->DisplayText();
    FileTypes.push_back({std::move(text), std::move(type)});
  }
}

void TCatalog::ReadFinishOptions(TPlainReader& package) {
  CompletionFlags = package.ReadByte();
  RunFile = 0;
  RunParams.clear();
  if (CompletionFlags & cfRunFile) {
    RunFile = package.ReadUInt16();
    CheckFileNumber(RunFile, "the program to start when setup is done");
    RunParams = ReadCompressedString(package, kCatalogBlock);
  }
}

void TCatalog::ReadLogOptions(TPlainReader& package) {
  LogCommandFile = package.ReadUInt16();
  LogCommandParams.clear();
  if (LogCommandFile != kNoLogCommand) {
    CheckFileNumber(LogCommandFile, "the log command");
    LogCommandParams = ReadCompressedString(package, kCatalogBlock);
  }
  UninstallShortcut = package.ReadByte();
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

}  // namespace vantro
