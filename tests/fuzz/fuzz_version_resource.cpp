// vantroit's program file reader and its version resource reader on arbitrary bytes (a project
// may name any file): damaged headers are refused by name, and what is accepted lies within the
// bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "vantroit/writer/ProgramFile.h"
#include "vantroit/writer/VersionResource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  vantroit::ReadVersionResource(bytes);
  try {
    const vantroit::TProgramFile program(bytes);
    if (uint64_t(program.HeaderOffset) + program.HeaderSize > size) std::abort();
    for (const vantroit::TProgramFile::TDirectory& directory : program.Directories)
      program.FileOffset(directory.Address);
  } catch (const vantroit::EProgramFileError&) {
  }
  return 0;
}
