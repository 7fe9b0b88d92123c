// Files leaving the package: support files extracted at once into the temporary folder and
// recorded in the extracted file list (deleted again at exit), and the streams of stored files,
// which the installation run's writer (install/win32/FileWriter.h) streams from any volume to
// their targets, 64 KB at a time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "package/PackageFile.h"
#include "package/PackageFormat.h"
#include "package/UITexts.h"
#include "package/unZLIB.h"

namespace vantro {

class TExtractor {
 public:
  // The package and texts must outlive the extractor.
  TExtractor(TPackageReader& package, const TUITexts& texts)
      : Package(package), Texts(texts), StoredSource(package) {}

  // Extracts the next compressed block of the package into TempFolder under the file name part
  // of name (numbered when that name is taken) and gives its file number, its index in the
  // extracted file list. The entry is recorded before the extraction, so a file that fails
  // half-way is still deleted at exit. Errors as ExtractCompressedFile.
  int ExtractSupportFile(const std::string& name);
  // The same for the package's support file of this kind, which the setup then finds by its kind
  // (ExtractedSupportFile) once it is whole.
  int ExtractSupportFile(TSupportFile kind, const std::string& name);
  // The path of the extracted copy of the package's support file of this kind; nullptr when the
  // package has none, or it has not been extracted.
  const std::string* ExtractedSupportFile(TSupportFile kind) const;

  // Reads the next compressed block and writes its decompressed bytes to path (created or
  // overwritten). Any failure raises Exception "An error occurred while trying to extract
  // <path> from the setup package:\r" + the reason.
  void ExtractCompressedFile(const std::string& path);

  // With the package positioned at a stored file (SeekPackage), reads its CompressedSize and
  // gives the stream of its bytes, valid until the next stored file is opened. A failure raises
  // StoredReadError(target), as a failure to read the stream must too.
  struct TStoredFile {
    TDecompressionStream& Stream;
    int32_t CompressedSize;
  };
  TStoredFile OpenStoredFile(const std::string& target);
  // UI text 72 (target's file name, PublisherLine) + "\r\r" + UI text 70.
  std::string StoredReadError(const std::string& target) const;

  // Deletes every extracted file, the last extracted first; a file that cannot be deleted is left
  // without a word.
  void DeleteExtractedFiles() const;

  // The folder for support files, ending in "\".
  std::string TempFolder;
  // The extracted file list: names from the settings script and the paths of their copies, in
  // step; the index is the file number.
  std::vector<std::string> ExtractedNames;
  std::vector<std::string> ExtractedPaths;
  // For the stored-file messages, set once the main page has read it.
  std::string PublisherLine;

 private:
  TPackageReader& Package;
  const TUITexts& Texts;
  // The file numbers of the support files extracted by kind.
  std::array<std::optional<size_t>, kSupportFileKinds> SupportFiles;
  // The stream through which stored files leave the package, made with the first and restarted
  // for each further one: under Wine a fresh inflate state costs as much as writing a small
  // file's data.
  TSetupDataFileStream StoredSource;
  std::unique_ptr<TDecompressionStream> Inflater;
};

}  // namespace vantro
