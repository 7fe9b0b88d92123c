#include "package/win32/Extraction.h"

#include <windows.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "package/ExtractionRules.h"
#include "package/unZLIB.h"
#include "package/win32/FileOps.h"
#include "shared/Exceptions.h"
#include "shared/win32/Handles.h"
#include "shared/win32/LastError.h"
#include "shared/win32/Monitor.h"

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

// The pieces of one stored file inflated on a thread of its own while the caller writes the
// ones before: for a large file the inflating takes about as long as the writing. The thread
// hands over a run of pieces at a time, since every hand-over that wakes the other side is a
// trip to the system too. Only where reading the package can never ask for a volume, which
// would be a question from that thread.
class TInflateAhead {
 public:
  using TRead = std::function<int32_t(char* piece)>;  // fills a piece, gives its size

  explicit TInflateAhead(TRead read) : Read(std::move(read)) {
    for (TRun& run : Runs) run.Bytes.resize(size_t(kPiecesPerRun) * kPieceSize);
    Thread = std::make_unique<TWorkerThread>([this] { Work(); });
  }
  ~TInflateAhead() { Thread->Stop(Monitor, Stopping); }
  TInflateAhead(const TInflateAhead&) = delete;
  TInflateAhead& operator=(const TInflateAhead&) = delete;

  bool Started() const { return Thread->Started(); }
  // The next piece (of size 0 at the end of the file); raises what inflating it raised, after
  // the pieces before it. The piece stays the caller's until the next call.
  std::pair<const char*, int32_t> Next() {
    if (!Current || Current->Taken == Current->Sizes.size()) {
      if (Current && Current->Error) std::rethrow_exception(Current->Error);
      {
        TMonitorLock lock(Monitor);
        if (Current) {
          Current = nullptr;
          Head = (Head + 1) % kRuns;
          --Filled;
          if (ThreadWaits) Monitor.WakeAll();
        }
        while (Filled == 0) {
          CallerWaits = true;
          Monitor.Wait();
          CallerWaits = false;
        }
        Current = &Runs[Head];
        Current->Taken = 0;
      }
      if (Current->Sizes.empty()) std::rethrow_exception(Current->Error);
    }
    const size_t at = Current->Taken++;
    return {Current->Bytes.data() + at * kPieceSize, Current->Sizes[at]};
  }

 private:
  static constexpr int kRuns = 2;
  static constexpr int kPiecesPerRun = 16;
  struct TRun {
    std::vector<char> Bytes;
    std::vector<int32_t> Sizes;  // of the pieces inflated; the last is 0 at the end of the file
    size_t Taken = 0;            // pieces the caller has had
    std::exception_ptr Error;    // what inflating the piece after the last one raised
  };
  // Fills the run; true when the file ends in it (or cannot be read further).
  bool Fill(TRun& run) {
    run.Sizes.clear();
    run.Error = nullptr;
    try {
      for (int i = 0; i < kPiecesPerRun; ++i) {
        const int32_t size = Read(run.Bytes.data() + size_t(i) * kPieceSize);
        run.Sizes.push_back(size);
        if (size <= 0) return true;
      }
      return false;
    } catch (...) {
      run.Error = std::current_exception();
      return true;
    }
  }
  void Work() {
    TMonitorLock lock(Monitor);
    for (;;) {
      while (!Stopping && Filled == kRuns) {
        ThreadWaits = true;
        Monitor.Wait();
        ThreadWaits = false;
      }
      if (Stopping) break;
      TRun& run = Runs[Tail];
      Monitor.Leave();
      const bool last = Fill(run);
      Monitor.Enter();
      Tail = (Tail + 1) % kRuns;
      ++Filled;
      if (CallerWaits) Monitor.WakeAll();
      if (last) break;
    }
  }

  const TRead Read;
  TMonitor Monitor;  // a run inflated, a run written, or the end
  TRun Runs[kRuns];
  TRun* Current = nullptr;  // the caller's run, among the filled ones
  int Head = 0;             // the caller's next run
  int Tail = 0;             // the thread's next run
  int Filled = 0;           // inflated and not yet written, with the caller's
  bool CallerWaits = false;
  bool ThreadWaits = false;
  bool Stopping = false;
  std::unique_ptr<TWorkerThread> Thread;  // last: it starts at once
};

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
  } catch (const EAbort&) {
    throw;  // the user gave up at a missing volume: no read error to tell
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

  std::optional<TInflateAhead> ahead;
  if (Package.VolumeSize <= 0 && StoredSource.Remaining > 2 * kPieceSize) {
    ahead.emplace([stream](char* piece) { return stream->Read(piece, kPieceSize); });
    if (!ahead->Started()) ahead.reset();
  }
  Piece.resize(kPieceSize);
  auto readPiece = [&]() -> std::pair<const char*, int32_t> {
    try {
      if (ahead) return ahead->Next();
      return {Piece.data(), stream->Read(Piece.data(), kPieceSize)};
    } catch (const EAbort&) {
      throw;
    } catch (const std::exception&) {
      throw Exception(StoredFileReadError(Texts, target, PublisherLine));
    }
  };
  try {
    for (auto [data, count] = readPiece(); count > 0; std::tie(data, count) = readPiece()) {
      try {
        WriteAll(file, actualPath, data, static_cast<size_t>(count));
        if (progress) progress(count);
      } catch (const std::exception&) {
        throw Exception(StoredFileWriteError(Texts, target));
      }
    }
  } catch (const std::exception&) {
    ahead.reset();  // the package is read no further for this file
    // A part of the file must not pass for the file, neither under its name nor as the "vtr"
    // file that would replace it at the restart (whose rename then finds nothing to move).
    file.Reset();
    DeleteFileA(actualPath.c_str());
    throw;
  }
  ahead.reset();
  // On the handle that wrote it: opening the file again for its date would cost two more trips
  // to the system per file. A rename keeps the date.
  const std::optional<FILETIME> lastWrite = fileDate ? DosFileTime(*fileDate) : std::nullopt;
  if (!replacing && Closer) {
    Closer->Close(std::move(file), lastWrite ? &*lastWrite : nullptr);
    return actualPath;
  }
  if (lastWrite) SetFileTime(file.Get(), nullptr, nullptr, &*lastWrite);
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
