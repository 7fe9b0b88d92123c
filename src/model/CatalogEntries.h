// The entries of a component folder: records back to back in one string, the high four bits of
// each record's first byte giving its kind:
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

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "package/PackageFormat.h"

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

}  // namespace vantro
