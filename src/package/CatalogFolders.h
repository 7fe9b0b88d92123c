// Catalog section 3, the component folder trees: per component, in component order, the content
// of its root folder, the root's subfolders being the top-level folders:
//   content   subfolders, each: 1 byte n (0..kMaxFolderName), n bytes name, its own content;
//             then kFolderEndMark (FF: no entries) or kFolderEntriesMark (FE) and a compressed
//             string (package/unZLIB.h) holding the folder's entries
//
// The entries: records back to back, the high four bits of each record's first byte giving its
// kind (TEntryKind, package/PackageFormat.h):
//   kind 8, file:       byte  bits 0-1 Overwrite, bit 2 SelfRegister (bit 3 ignored)
//                       2     file number
//   kind 4, shortcut:   byte  (low bits ignored)
//                       2     target file number
//                       1+n   LinkName        (a length byte, then that many bytes)
//                       1+n   description
//                       1+n   Arguments
//                       1     icon byte: low four bits IconIndex
//                       2     IconFile, FFFF = no icon file
//   kind 2, Internet:   byte  (low bits ignored)
//                       1+n   URL
//                       1+n   Name
//                       1     icon byte: low four bits IconIndex
//                       2     IconFile, FFFF = no icon file
// No other kinds exist; a package holding one is rejected when its catalog is read, so every
// later walk of the entries (the run, the size sum, inspect) reads the same records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "package/PackageFormat.h"
#include "package/PlainReader.h"

namespace vantro {

struct TFolderEntry {
  TEntryKind Kind = TEntryKind::File;
  // File.
  uint16_t FileNumber = 0;
  uint8_t Overwrite = 0;  // 0 replace, 1 replace when newer, 2 or 3 keep an existing file
  bool SelfRegister = false;
  // Shortcut.
  uint16_t Target = 0;
  std::string LinkName;
  std::string Description;
  std::string Arguments;
  // Internet shortcut.
  std::string URL;
  std::string Name;
  // Shortcut and Internet shortcut.
  uint8_t IconIndex = 0;
  uint16_t IconFile = kNoFile;

  bool operator==(const TFolderEntry&) const = default;
};

// Decodes a folder's entries. An entry of an unknown kind or cut short raises EPackageError.
std::vector<TFolderEntry> DecodeEntries(std::string_view entries);
// The entry bytes. An Overwrite above 3, an IconIndex above 15 or a text longer than a length
// byte counts raise EConvertError naming the field.
std::string EncodeEntries(const std::vector<TFolderEntry>& entries);

// A folder as the section stores it.
struct TFolderRecord {
  std::string Name;                    // as stored; a root's is empty
  std::vector<TFolderRecord> Folders;  // its subfolders, in package order
  std::string Entries;                 // the entry bytes; empty when it has none

  bool operator==(const TFolderRecord&) const = default;
};

// Reads one root per component. Folders nested deeper than kMaxFolderDepth, entries of unknown
// kinds or cut short, and file numbers not below fileCount raise EPackageError naming the
// component.
std::vector<TFolderRecord> DecodeComponentFolders(TPlainReader& package, size_t componentCount,
                                                  size_t fileCount);
// The section's bytes for one root per component (the roots' names are not written). A folder
// name longer than kMaxFolderName raises EConvertError.
std::string EncodeComponentFolders(const std::vector<TFolderRecord>& roots);

}  // namespace vantro
