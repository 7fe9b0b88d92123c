// Writes a package and its volumes, byte for byte as the engine reads them:
//   0..143    Prefix, padded with zeros
//   144       int32 DataStart
//   ...       DataGap zero bytes (normally none)
//   DataStart int32 VolumeSize, the header blocks (UI texts, script, flag bytes, background
//             record), the support files named by the script (icon, readme, licence, support
//             DLL, background image), the catalog sections in the order added
//   then      the stored files: int32 CompressedSize + zlib stream each, at the offsets the
//             catalog sections are given; with volumes, a CompressedSize that would cross a
//             volume boundary starts the next volume instead (the gap is zeros)
// Everything up to the end of the catalog lies in volume 1. The same input gives the same bytes.
// With a Program (SETUP.EXE: the stub and the engine), the file starts with the program's bytes
// instead of the Prefix, DataStart goes into its bytes 144..147, and the package data follows it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "package/HeaderBlocks.h"
#include "package/SettingsScript.h"
#include "package/unZLIB.h"

namespace vantroit {

namespace detail {
class TPackageSink;
}

// Where the stored files ended up: what a catalog section needs to encode its tables.
struct TStoredFileInfo {
  int32_t Offset = 0;          // logical package offset of its CompressedSize
  int32_t CompressedSize = 0;  // bytes of the zlib stream
  int64_t Size = 0;            // bytes of the file itself
  uint32_t Crc = 0;            // CRC-32 of the file, as the engine's CRC routine computes it
};

struct TPackageLayout {
  int SupportFileCount = 0;                  // the support files come first in the file numbering
  std::vector<TStoredFileInfo> StoredFiles;  // in the order they were added
  // Once written: the support and stored files and their bytes, the package's bytes (volumes
  // together), the bytes of the program before it (SETUP.EXE) and the number of volumes.
  int FileCount = 0;
  int64_t InputBytes = 0;
  int64_t OutputBytes = 0;
  int64_t ProgramBytes = 0;
  int VolumeCount = 0;
};

// One catalog section. Encode is called twice, first with every offset 0 to measure the section
// and then with the final offsets: its length must not depend on the offset values.
class TCatalogSection {
 public:
  virtual ~TCatalogSection() = default;
  virtual std::string Encode(const TPackageLayout& layout) const = 0;
};

// The support files, in the order they lie in the package (package/PackageFormat.h).
using TSupportFileRole = vantro::TSupportFile;

class TPackageWriter {
 public:
  TPackageWriter();
  ~TPackageWriter();
  TPackageWriter(TPackageWriter&&) noexcept;
  TPackageWriter& operator=(TPackageWriter&&) noexcept;

  std::string Prefix;  // at most 144 bytes
  int32_t DataGap = 0;
  int32_t VolumeSize = 0;
  std::string UITexts;  // the table's text, lines ended by CR LF
  // The support files' names are the script's fields of vantro::kSupportFiles; a named file
  // must have its content set.
  vantro::TScriptFields Script;
  uint8_t PaintGradient = 0;
  uint8_t UseBackground = 0;
  vantro::TBackgroundRecord BackgroundRecord;
  // For packages made damaged on purpose: when set (and UseBackground is not 0), the bytes the
  // background block holds in place of BackgroundRecord's 95 (a record cut short, say).
  std::optional<std::string> BackgroundBlock;
  int CompressionLevel = vantro::kDefaultCompressionLevel;
  // A program file the package is appended to, at least 148 bytes; empty for a bare package.
  // FinishProgram, when set, completes the program's bytes once the length of volume 1 is known,
  // before anything is written.
  std::string Program;
  std::function<void(std::string& program, int64_t firstVolumeSize)> FinishProgram;
  // SealFile and SealMemory, when set, complete volume 1 once every volume is whole (SETUP.EXE's
  // checksum), on the file before it takes its name, or on the bytes in memory.
  std::function<void(const std::string& path)> SealFile;
  std::function<void(std::string& volume1)> SealMemory;
  // Threads that compress the stored files (0 = one per core); the bytes do not depend on it.
  unsigned Threads = 0;

  void SetSupportFile(TSupportFileRole role, std::string content);

  // Catalog sections follow the support files in the order they are added.
  void AddCatalogSection(std::string bytes);
  void AddCatalogSection(std::unique_ptr<TCatalogSection> section);

  // Stored files, returning their index in TPackageLayout::StoredFiles. A file given by path is
  // compressed as a stream (through a temporary file beside the package), never held whole;
  // with expectedSize (>= 0), a file of another size when it is read raises an error.
  int AddStoredFile(std::string content);
  int AddStoredFileFromPath(std::string path, int64_t expectedSize = -1);

  // Writes volume 1 at path and the further volumes beside it (named as the engine looks for
  // them). Raises vantro::Exception with the path on any failure.
  TPackageLayout Write(const std::string& path);
  // The same bytes in memory, one string per volume (for tests and fuzzers' seeds).
  std::vector<std::string> WriteToMemory(TPackageLayout* layout = nullptr);

 private:
  struct TStoredFile;
  // Temporary files (compressed stored files) are named tempStem + a number.
  TPackageLayout WriteTo(detail::TPackageSink& sink, const std::string& tempStem);
  std::string HeaderBytes() const;

  std::string SupportFiles[vantro::kSupportFileKinds];
  bool SupportFileSet[vantro::kSupportFileKinds] = {};
  std::vector<std::unique_ptr<TCatalogSection>> Sections;
  std::vector<TStoredFile> StoredFiles;
};

}  // namespace vantroit
