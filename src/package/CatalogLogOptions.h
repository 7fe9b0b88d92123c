// Catalog section 7, the log options (integers little-endian):
//   2       LogCommandFile, the file number of the command the log records; kNoLogCommand (0)
//           = none
//   only when it is not kNoLogCommand:
//     string  LogCommandParams (a compressed string, package/unZLIB.h)
//   1       UninstallShortcut: non-zero, the run creates the uninstall shortcut
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "package/PackageFormat.h"
#include "package/PlainReader.h"

namespace vantro {

struct TLogOptions {
  uint16_t LogCommandFile = kNoLogCommand;
  std::string LogCommandParams;  // empty without a command
  uint8_t UninstallShortcut = 0;

  bool operator==(const TLogOptions&) const = default;
};

// Reads the section; a LogCommandFile not below fileCount raises EPackageError.
TLogOptions DecodeLogOptions(TPlainReader& package, size_t fileCount);
// The section's bytes; LogCommandParams is written only with a command.
std::string EncodeLogOptions(const TLogOptions& options);

}  // namespace vantro
