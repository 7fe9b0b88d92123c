#include "package/CatalogFinishOptions.h"

#include "package/CatalogSection.h"
#include "package/PackageFormat.h"
#include "package/unZLIB.h"
#include "shared/ByteWriter.h"

namespace vantro {

TFinishOptions DecodeFinishOptions(TPlainReader& package, size_t fileCount) {
  TFinishOptions options;
  options.CompletionFlags = package.ReadByte();
  if (options.CompletionFlags & cfRunFile) {
    options.RunFile = package.ReadUInt16();
    CheckFileNumber(options.RunFile, fileCount, "the program to start when setup is done");
    options.RunParams = ReadCompressedString(package, kCatalogBlock);
  }
  return options;
}

std::string EncodeFinishOptions(const TFinishOptions& options) {
  std::string out;
  AppendByte(out, options.CompletionFlags);
  if (options.CompletionFlags & cfRunFile) {
    AppendUInt16(out, options.RunFile);
    out += CompressedString(options.RunParams);
  }
  return out;
}

}  // namespace vantro
