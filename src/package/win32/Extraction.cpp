#include "package/win32/Extraction.h"

#include <windows.h>

#include <exception>
#include <memory>

#include "package/ExtractionRules.h"
#include "package/unZLIB.h"
#include "package/win32/FileOps.h"
#include "shared/Exceptions.h"
#include "shared/win32/Handles.h"
#include "shared/win32/LastError.h"

namespace vantro {

namespace {

bool PathTaken(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The message of any error, also of one from outside the engine's own classes.
std::string ReasonOf(const std::exception& error) { return error.what(); }

}  // namespace

int TExtractor::ExtractSupportFile(const std::string& name) {
  const std::string path = SupportFilePath(TempFolder, name, PathTaken);
  const int number = static_cast<int>(ExtractedNames.size());
  ExtractedNames.push_back(name);
  ExtractedPaths.push_back(path);
  ExtractCompressedFile(path);
  return number;
}

int TExtractor::ExtractSupportFile(TSupportFile kind, const std::string& name) {
  const int number = ExtractSupportFile(name);
  SupportFiles[static_cast<size_t>(kind)] = static_cast<size_t>(number);
  return number;
}

const std::string* TExtractor::ExtractedSupportFile(TSupportFile kind) const {
  const std::optional<size_t>& number = SupportFiles.at(static_cast<size_t>(kind));
  return number ? &ExtractedPaths.at(*number) : nullptr;
}

void TExtractor::ExtractCompressedFile(const std::string& path) {
  try {
    const std::string content = ReadCompressedBlock(Package, kSupportFileBlock);
    TFileHandle file = CreateForWriting(path);
    if (!file) RaiseLastInOutError(path);
    WriteAll(file, path, content.data(), content.size());
  } catch (const std::exception& error) {
    throw Exception(SupportFileError(path, ReasonOf(error)));
  }
}

TExtractor::TStoredFile TExtractor::OpenStoredFile(const std::string& target) {
  try {
    const int32_t compressedSize = Package.ReadInt32();
    if (compressedSize < 0)
      throw EPackageError("negative CompressedSize " + std::to_string(compressedSize));
    StoredSource.Position = 0;
    StoredSource.Remaining = compressedSize;
    if (Inflater)
      Inflater->Restart();
    else
      Inflater = std::make_unique<TDecompressionStream>(StoredSource);
    return {*Inflater, compressedSize};
  } catch (const EAbort&) {
    throw;  // the user gave up at a missing volume: no read error to tell
  } catch (const std::exception&) {
    throw Exception(StoredReadError(target));
  }
}

std::string TExtractor::StoredReadError(const std::string& target) const {
  return StoredFileReadError(Texts, target, PublisherLine);
}

void TExtractor::DeleteExtractedFiles() const {
  for (auto path = ExtractedPaths.rbegin(); path != ExtractedPaths.rend(); ++path)
    DeleteFileA(path->c_str());
}

}  // namespace vantro
