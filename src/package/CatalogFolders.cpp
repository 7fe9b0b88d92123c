#include "package/CatalogFolders.h"

#include "package/CatalogSection.h"
#include "package/unZLIB.h"
#include "shared/ByteReader.h"
#include "shared/ByteWriter.h"
#include "shared/Exceptions.h"

namespace vantro {

namespace {

// The icon that ends both kinds of shortcut.
void ReadIcon(TByteReader& bytes, TFolderEntry& entry) {
  entry.IconIndex = bytes.Byte("icon byte") & kIconIndexMask;
  entry.IconFile = bytes.UInt16("icon file");
}

void AppendIcon(std::string& out, const TFolderEntry& entry, const std::string& field) {
  if (entry.IconIndex > kIconIndexMask)
    throw EConvertError("The icon index of " + field + " is above " +
                        std::to_string(kIconIndexMask));
  AppendByte(out, entry.IconIndex);
  AppendUInt16(out, entry.IconFile);
}

void CheckEntries(const std::string& entries, size_t fileCount, const std::string& where) {
  for (const TFolderEntry& entry : DecodeEntries(entries)) {
    switch (entry.Kind) {
      case TEntryKind::File:
        CheckFileNumber(entry.FileNumber, fileCount, "a file entry of " + where);
        break;
      case TEntryKind::Shortcut:
        CheckFileNumber(entry.Target, fileCount, "a shortcut of " + where);
        if (entry.IconFile != kNoFile)
          CheckFileNumber(entry.IconFile, fileCount, "a shortcut's icon of " + where);
        break;
      case TEntryKind::Url:
        if (entry.IconFile != kNoFile)
          CheckFileNumber(entry.IconFile, fileCount, "an Internet shortcut's icon of " + where);
        break;
    }
  }
}

void ReadFolderContent(TPlainReader& package, TFolderRecord& folder, size_t fileCount,
                       const std::string& where, int depth) {
  if (depth > kMaxFolderDepth)
    RaiseDamagedPackage("the folder tree of " + where + " is nested more than " +
                        std::to_string(kMaxFolderDepth) + " levels deep");
  uint8_t length = package.ReadByte();
  while (length < kFolderEntriesMark) {
    TFolderRecord& subfolder = folder.Folders.emplace_back();
    subfolder.Name = package.ReadBytes(length);
    ReadFolderContent(package, subfolder, fileCount, where, depth + 1);
    length = package.ReadByte();
  }
  if (length == kFolderEntriesMark) {
    folder.Entries = ReadCompressedString(package, kCatalogBlock);
    CheckEntries(folder.Entries, fileCount, where);
  }
}

void AppendFolderContent(std::string& out, const TFolderRecord& folder) {
  for (const TFolderRecord& subfolder : folder.Folders) {
    if (subfolder.Name.size() > kMaxFolderName)
      throw EConvertError("The folder name \"" + subfolder.Name + "\" is longer than " +
                          std::to_string(kMaxFolderName) + " bytes");
    AppendByte(out, static_cast<uint8_t>(subfolder.Name.size()));
    out += subfolder.Name;
    AppendFolderContent(out, subfolder);
  }
  if (folder.Entries.empty()) {
    AppendByte(out, kFolderEndMark);
  } else {
    AppendByte(out, kFolderEntriesMark);
    out += CompressedString(folder.Entries);
  }
}

}  // namespace

std::vector<TFolderEntry> DecodeEntries(std::string_view entries) {
  std::vector<TFolderEntry> result;
  TByteReader bytes(entries, "a folder entry");
  while (!bytes.AtEnd()) {
    const uint8_t first = bytes.Byte("kind byte");
    TFolderEntry entry;
    switch (static_cast<TEntryKind>(first >> kEntryKindShift)) {
      case TEntryKind::File:
        entry.Kind = TEntryKind::File;
        entry.Overwrite = first & kFileEntryOverwrite;
        entry.SelfRegister = (first & kFileEntrySelfRegister) != 0;
        entry.FileNumber = bytes.UInt16("file number");
        break;
      case TEntryKind::Shortcut:
        entry.Kind = TEntryKind::Shortcut;
        entry.Target = bytes.UInt16("target file");
        entry.LinkName = bytes.ShortString("link name");
        entry.Description = bytes.ShortString("description");
        entry.Arguments = bytes.ShortString("arguments");
        ReadIcon(bytes, entry);
        break;
      case TEntryKind::Url:
        entry.Kind = TEntryKind::Url;
        entry.URL = bytes.ShortString("address");
        entry.Name = bytes.ShortString("name");
        ReadIcon(bytes, entry);
        break;
      default: {
        static const char hex[] = "0123456789ABCDEF";
        throw EPackageError(std::string("The package is damaged: a folder entry has the unknown "
                                        "kind byte ") +
                            hex[first >> 4] + hex[first & 15] + ".");
      }
    }
    result.push_back(std::move(entry));
  }
  return result;
}

std::string EncodeEntries(const std::vector<TFolderEntry>& entries) {
  std::string out;
  for (const TFolderEntry& entry : entries) {
    switch (entry.Kind) {
      case TEntryKind::File:
        if (entry.Overwrite > kFileEntryOverwrite)
          throw EConvertError("An entry's overwrite mode is above " +
                              std::to_string(kFileEntryOverwrite));
        AppendByte(out, static_cast<uint8_t>(EntryKindByte(TEntryKind::File) | entry.Overwrite |
                                             (entry.SelfRegister ? kFileEntrySelfRegister : 0)));
        AppendUInt16(out, entry.FileNumber);
        break;
      case TEntryKind::Shortcut:
        AppendByte(out, EntryKindByte(TEntryKind::Shortcut));
        AppendUInt16(out, entry.Target);
        AppendShortText(out, entry.LinkName, "shortcut name");
        AppendShortText(out, entry.Description, "shortcut description");
        AppendShortText(out, entry.Arguments, "shortcut arguments");
        AppendIcon(out, entry, "a shortcut");
        break;
      case TEntryKind::Url:
        AppendByte(out, EntryKindByte(TEntryKind::Url));
        AppendShortText(out, entry.URL, "Internet shortcut address");
        AppendShortText(out, entry.Name, "Internet shortcut name");
        AppendIcon(out, entry, "an Internet shortcut");
        break;
      default:
        throw EConvertError("An entry has the unknown kind " +
                            std::to_string(static_cast<int>(entry.Kind)));
    }
  }
  return out;
}

std::vector<TFolderRecord> DecodeComponentFolders(TPlainReader& package, size_t componentCount,
                                                  size_t fileCount) {
  std::vector<TFolderRecord> roots(componentCount);
  for (size_t number = 0; number < componentCount; ++number)
    ReadFolderContent(package, roots[number], fileCount, ComponentName(number), 0);
  return roots;
}

std::string EncodeComponentFolders(const std::vector<TFolderRecord>& roots) {
  std::string out;
  for (const TFolderRecord& root : roots) AppendFolderContent(out, root);
  return out;
}

}  // namespace vantro
