#include "package/CatalogLogOptions.h"

#include "package/CatalogSection.h"
#include "package/unZLIB.h"
#include "shared/ByteWriter.h"

namespace vantro {

TLogOptions DecodeLogOptions(TPlainReader& package, size_t fileCount) {
  TLogOptions options;
  options.LogCommandFile = package.ReadUInt16();
  if (options.LogCommandFile != kNoLogCommand) {
    CheckFileNumber(options.LogCommandFile, fileCount, "the log command");
    options.LogCommandParams = ReadCompressedString(package, kCatalogBlock);
  }
  options.UninstallShortcut = package.ReadByte();
  return options;
}

std::string EncodeLogOptions(const TLogOptions& options) {
  std::string out;
  AppendUInt16(out, options.LogCommandFile);
  if (options.LogCommandFile != kNoLogCommand) out += CompressedString(options.LogCommandParams);
  AppendByte(out, options.UninstallShortcut);
  return out;
}

}  // namespace vantro
