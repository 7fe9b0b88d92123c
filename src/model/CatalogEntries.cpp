#include "model/CatalogEntries.h"

#include "shared/ByteReader.h"
#include "shared/Exceptions.h"

namespace vantro {

namespace {

// The icon that ends both kinds of shortcut.
void ReadIcon(TByteReader& bytes, TFolderEntry& entry) {
  entry.IconIndex = bytes.Byte("icon byte") & kIconIndexMask;
  entry.IconFile = bytes.UInt16("icon file");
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

}  // namespace vantro
