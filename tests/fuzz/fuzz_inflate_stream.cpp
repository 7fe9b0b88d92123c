// A stored file inflated through the package stream across volumes. Input: 1 byte volume size
// choice, 1 byte read size choice, then the package from the stored file's CompressedSize on;
// the writer's fixed start (prefix, DataStart, VolumeSize) is put in front.
#include <cstddef>
#include <cstdint>
#include <string>

#include "package/PackageFile.h"
#include "package/unZLIB.h"
#include "shared/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t volumeSizes[] = {0, 160, 200, 1024};
  const int32_t volumeSize = volumeSizes[data[0] % 4];
  const int32_t pieces[] = {1, 7, 4096, 65536};
  const int32_t piece = pieces[data[1] % 4];

  std::string package(144, '\0');
  for (const int32_t value : {148, volumeSize})
    for (int i = 0; i < 4; ++i)
      package += static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
  package.append(reinterpret_cast<const char*>(data) + 2, size - 2);

  vantro::TMemoryFileSystem files;
  if (volumeSize <= 0) {
    files.Files["p.exe"] = package;
  } else {
    for (size_t at = 0, volume = 1; at < package.size(); at += size_t(volumeSize), ++volume)
      files.Files[vantro::VolumeName("p.exe", int(volume))] =
          package.substr(at, size_t(volumeSize));
  }
  vantro::TPackageReader reader(files);
  try {
    reader.OpenPackage("p.exe");
    reader.SeekPackage(152);
    vantro::TSetupDataFileStream source(reader);
    source.Remaining = reader.ReadInt32();
    vantro::TDecompressionStream stream(source);
    std::string buffer(size_t(piece), '\0');
    for (int32_t got; (got = stream.Read(buffer.data(), piece)) > 0;)
      if (got > piece) __builtin_trap();
    if (source.Remaining != 0) __builtin_trap();  // a whole stream used all its bytes
  } catch (const vantro::Exception&) {
    // Damaged data and missing volumes (no prompt here) are errors, never a crash or a hang.
  }
  return 0;
}
