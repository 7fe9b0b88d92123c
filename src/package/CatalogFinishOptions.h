// Catalog section 6, the finish options (integers little-endian):
//   1       CompletionFlags (TCompletionFlag, package/PackageFormat.h)
//   only when the flags hold cfRunFile:
//     2       RunFile, the file number of the program to start on Done
//     string  RunParams, its parameters (a compressed string, package/unZLIB.h)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "package/PlainReader.h"

namespace vantro {

struct TFinishOptions {
  uint8_t CompletionFlags = 0;
  uint16_t RunFile = 0;   // 0 without cfRunFile
  std::string RunParams;  // empty without cfRunFile

  bool operator==(const TFinishOptions&) const = default;
};

// Reads the section; a RunFile not below fileCount raises EPackageError.
TFinishOptions DecodeFinishOptions(TPlainReader& package, size_t fileCount);
// The section's bytes; RunFile and RunParams are written only with cfRunFile.
std::string EncodeFinishOptions(const TFinishOptions& options);

}  // namespace vantro
