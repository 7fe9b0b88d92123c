// Catalog section 2, the file table (integers little-endian):
//   string  names of the stored files, each line ended by CR LF (a lone CR or LF also ends one;
//           a compressed string, package/unZLIB.h)
//   F x 4   FileOffsets: signed package offset of the stored data; kFileInTempFolder (-1) for a
//           file already in the temporary folder (the support files)
//   F x 4   FileDates: DOS date in the high 16 bits, DOS time in the low 16 bits
//   F x 8   FileVersions: the low word, then the high word; a low word of kNoFileVersion = none
//   F x 4   FileSizes
//   F x 4   FileCrcs
// F, the number of files, is the count of support files extracted before the catalog (whose
// numbers come first) plus the names read here; the last file is the uninstaller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "package/PackageFormat.h"
#include "package/PlainReader.h"

namespace vantro {

// A file's version as its version resource's fixed information holds it.
struct TFileVersion {
  static constexpr uint32_t NoVersion = kNoFileVersion;  // as the low word
  uint32_t Low = NoVersion;                              // dwFileVersionLS
  uint32_t High = 0;                                     // dwFileVersionMS
  bool HasVersion() const { return Low != NoVersion; }
  bool operator==(const TFileVersion&) const = default;
};

struct TFileTable {
  size_t ExtractedCount = 0;           // the support files, whose rows come first
  std::vector<std::string> FileNames;  // the stored files'
  // Per file number, F entries each.
  std::vector<int32_t> FileOffsets;
  std::vector<uint32_t> FileDates;
  std::vector<TFileVersion> FileVersions;
  std::vector<uint32_t> FileSizes;
  std::vector<uint32_t> FileCrcs;

  size_t FileCount() const { return ExtractedCount + FileNames.size(); }
  bool operator==(const TFileTable&) const = default;
};

// Reads the section after extractedCount support files. No files at all, more than kMaxFiles or
// tables cut short raise EPackageError.
TFileTable DecodeFileTable(TPlainReader& package, size_t extractedCount);

// The section's bytes. A name holding a line break or a zero byte, or more than kMaxFiles files,
// raise EConvertError; tables that do not hold FileCount entries each raise Exception.
std::string EncodeFileTable(const TFileTable& table);

}  // namespace vantro
