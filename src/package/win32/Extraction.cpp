#include "package/win32/Extraction.h"

#include <windows.h>

#include <algorithm>
#include <memory>

#include "package/ExtractionRules.h"
#include "package/unZLIB.h"
#include "package/win32/FileOps.h"
#include "shared/Exceptions.h"
#include "shared/win32/Handles.h"
#include "shared/win32/LastError.h"

namespace vantro {

namespace {

constexpr int32_t kPieceSize = 65536;

bool PathTaken(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

TFileHandle CreateForWriting(const std::string& path) {
  return TFileHandle(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
}

void WriteAll(const TFileHandle& file, const std::string& path, const void* data, size_t count) {
  const char* at = static_cast<const char*>(data);
  while (count > 0) {
    const DWORD piece = static_cast<DWORD>(std::min<size_t>(count, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file.Get(), at, piece, &written, nullptr)) RaiseLastInOutError(path);
    // A short write: the framework reports it as a full disk.
    if (written == 0) throw EInOutError(TInOutCode::DiskFull, path);
    at += written;
    count -= written;
  }
}

// Sets the last write time from a packed DOS date-time in local time; a failure is not reported.
void SetDosFileTime(const TFileHandle& file, uint32_t dosDate) {
  FILETIME local;
  FILETIME utc;
  if (DosDateTimeToFileTime(static_cast<WORD>(dosDate >> 16), static_cast<WORD>(dosDate), &local) &&
      LocalFileTimeToFileTime(&local, &utc))
    SetFileTime(file.Get(), nullptr, nullptr, &utc);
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

TDecompressionStream& TExtractor::StoredStream(int32_t compressedSize) {
  StoredSource.Position = 0;
  StoredSource.Remaining = compressedSize;
  if (Inflater)
    Inflater->Restart();
  else
    Inflater = std::make_unique<TDecompressionStream>(StoredSource);
  return *Inflater;
}

std::string TExtractor::ExtractStoredFile(const std::string& target, const std::string& winInitPath,
                                          const TProgressEvent& progress,
                                          std::optional<uint32_t> fileDate, bool targetMissing) {
  TDecompressionStream* stream = nullptr;
  try {
    const int32_t compressedSize = Package.ReadInt32();
    if (compressedSize < 0)
      throw EPackageError("negative CompressedSize " + std::to_string(compressedSize));
    stream = &StoredStream(compressedSize);
  } catch (const std::exception&) {
    throw Exception(StoredFileReadError(Texts, target, PublisherLine));
  }

  // A folder of that name is no file in use: a rename at the restart could not replace it.
  const DWORD attributes =
      targetMissing ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    throw Exception(StoredFileWriteError(Texts, target));
  // A file already there is replaced only by a whole new one: the data goes to a file beside it
  // first, so a damaged package never costs the user the file they had.
  const bool replacing = attributes != INVALID_FILE_ATTRIBUTES;
  std::string actualPath = replacing ? TemporaryFileBeside(target) : target;
  TFileHandle file = CreateForWriting(actualPath);
  if (!file && !replacing) {
    actualPath = ReplaceAtRestart(target, winInitPath);
    file = CreateForWriting(actualPath);
  }
  if (!file) {
    if (actualPath != target) DeleteFileA(actualPath.c_str());
    RaiseLastInOutError(actualPath);
  }

  Piece.resize(kPieceSize);
  auto readPiece = [&] {
    try {
      return stream->Read(Piece.data(), kPieceSize);
    } catch (const std::exception&) {
      throw Exception(StoredFileReadError(Texts, target, PublisherLine));
    }
  };
  try {
    for (int32_t count = readPiece(); count > 0; count = readPiece()) {
      try {
        WriteAll(file, actualPath, Piece.data(), static_cast<size_t>(count));
        if (progress) progress(count);
      } catch (const std::exception&) {
        throw Exception(StoredFileWriteError(Texts, target));
      }
    }
  } catch (const std::exception&) {
    // A part of the file must not pass for the file, neither under its name nor as the "vtr"
    // file that would replace it at the restart (whose rename then finds nothing to move).
    file.Reset();
    DeleteFileA(actualPath.c_str());
    throw;
  }
  // On the handle that wrote it: opening the file again for its date would cost two more trips
  // to the system per file. A rename keeps the date.
  if (fileDate) SetDosFileTime(file, *fileDate);
  if (!replacing && Closer) {
    Closer->Close(std::move(file));
    return actualPath;
  }
  file.Reset();
  if (replacing) {
    if (MoveFileExA(actualPath.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return target;
    // The file there is in use (or refuses to go): the new one takes its place at the restart.
    ScheduleReplacement(actualPath, target, winInitPath);
  }
  return actualPath;
}

void TExtractor::DeleteExtractedFiles() const {
  for (auto path = ExtractedPaths.rbegin(); path != ExtractedPaths.rend(); ++path)
    DeleteFileA(path->c_str());
}

}  // namespace vantro
