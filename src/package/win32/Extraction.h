// Files leaving the package: support files extracted at once into the temporary folder and
// recorded in the extracted file list (deleted again at exit), and stored files streamed from
// any volume to their targets during the installation run, 64 KB at a time.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "package/PackageFile.h"
#include "package/PackageFormat.h"
#include "package/UITexts.h"
#include "package/unZLIB.h"
#include "package/win32/FileCloser.h"

namespace vantro {

// Told the number of bytes of each piece written to a stored file's target.
using TProgressEvent = std::function<void(int32_t bytes)>;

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

  // With the package positioned at a stored file (SeekPackage), streams it to target and gives
  // the path actually written: target, or, when target cannot be replaced (a file in use), a
  // "vtr" file beside it that replaces target at the next restart (ScheduleReplacement, with the
  // system folders' WinInitPath, the one the setup holds; empty before they are known). A file
  // already at target is replaced only once the new one is whole: until then it stays. Each
  // piece written is reported to progress. A folder named target raises UI text 73. A failure to
  // read or inflate raises UI text 72 (file name, PublisherLine) + "\r\r" + UI text 70; a failure
  // to write or report raises UI text 73 (target) + "\r\r" + UI text 70. A partly written file is
  // deleted. With a fileDate (a packed DOS date-time, local time), the file written gets it as
  // its last write time before it is closed; a failure to set it is not reported.
  // targetMissing: the caller has just found nothing at target, so the system is not asked again
  // (which costs a search of the folder for a name that is not there).
  std::string ExtractStoredFile(const std::string& target, const std::string& winInitPath,
                                const TProgressEvent& progress = {},
                                std::optional<uint32_t> fileDate = std::nullopt,
                                bool targetMissing = false);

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
  // When set, ExtractStoredFile hands the files it wrote (other than the "vtr" file that replaces
  // one already there) to it to be closed, instead of closing them itself.
  TFileCloser* Closer = nullptr;

 private:
  // The stream through which stored files leave the package, made with the first and restarted
  // for each further one.
  TDecompressionStream& StoredStream(int32_t compressedSize);

  TPackageReader& Package;
  const TUITexts& Texts;
  // The file numbers of the support files extracted by kind.
  std::array<std::optional<size_t>, kSupportFileKinds> SupportFiles;
  // What ExtractStoredFile needs for every file, kept from one file to the next: under Wine a
  // fresh 64 KB block costs as much as writing a small file's data.
  TSetupDataFileStream StoredSource;
  std::unique_ptr<TDecompressionStream> Inflater;
  std::vector<char> Piece;
};

}  // namespace vantro
