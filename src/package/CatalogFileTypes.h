// Catalog section 5, the file types: one compressed string (package/unZLIB.h) holding
//   1       the Register flag of every type (non-zero: ticked)
//   then, per type, to the end of the string:
//     text  description, ended by kFieldEndMark (byte 12)
//     text  extension with its leading dot, ended by byte 12
//     2     IconFile, a file number or FFFF
//     1     IconIndex
//     1     action count, then per action:
//       text  verb, ended by byte 12
//       2     Program, a file number or FFFF (none)
//       text  arguments, ended by byte 12
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "package/PackageFormat.h"
#include "package/PlainReader.h"

namespace vantro {

struct TFileTypeActionRecord {
  std::string Verb;
  uint16_t Program = kNoFile;
  std::string Arguments;

  bool operator==(const TFileTypeActionRecord&) const = default;
};

struct TFileTypeRecord {
  std::string Description;
  std::string Extension;
  uint16_t IconFile = kNoFile;
  uint8_t IconIndex = 0;
  std::vector<TFileTypeActionRecord> Actions;

  bool operator==(const TFileTypeRecord&) const = default;
};

struct TFileTypesSection {
  bool Register = false;
  std::vector<TFileTypeRecord> Types;

  bool operator==(const TFileTypesSection&) const = default;
};

// Reads the section. A record cut short and file numbers not below fileCount raise
// EPackageError naming the type. An empty string holds no types.
TFileTypesSection DecodeFileTypes(TPlainReader& package, size_t fileCount);

// The section's bytes. A text holding byte 12 or more than 255 actions raise EConvertError.
std::string EncodeFileTypes(const TFileTypesSection& section);

}  // namespace vantro
