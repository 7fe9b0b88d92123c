#include "install/win32/FileWriter.h"

#include <windows.h>

#include <exception>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "package/ExtractionRules.h"
#include "package/win32/FileOps.h"
#include "shared/AnsiText.h"
#include "shared/Exceptions.h"
#include "shared/VantroTypes.h"
#include "shared/win32/LastError.h"

namespace vantro {

namespace {

constexpr int32_t kPieceSize = 65536;

// The key under which the writer's work on a path is settled: the path in upper case, as the
// system compares names, so that a file written through one spelling of its folder is closed
// before it is looked at through another ("Bin" and "bin").
std::string SettleKey(const std::string& path) { return AnsiUpperCase(path); }

// Sets the last write time of the file written (opened again for it); a failure is not reported.
void SetFileDate(const std::string& path, std::optional<uint32_t> dosDate) {
  const std::optional<FILETIME> utc = dosDate ? DosFileTime(*dosDate) : std::nullopt;
  if (!utc) return;
  const TFileHandle file(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file) SetFileTime(file.Get(), nullptr, nullptr, &*utc);
}

// The pieces of one stored file inflated on the inflating queue while the caller writes the ones
// before: for a large file the inflating takes about as long as the writing. A job inflates a
// run of pieces, since every hand-over that wakes the other side is a trip to the system too; two
// runs take turns, one written while the other is inflated.
class TInflateAhead {
 public:
  using TRead = std::function<int32_t(char* piece)>;  // fills a piece, gives its size

  TInflateAhead(TWorkQueue& queue, TRead read, std::vector<char>& bytes)
      : Queue(queue), Read(std::move(read)) {
    bytes.resize(size_t(kRuns) * kPiecesPerRun * kPieceSize);
    for (int i = 0; i < kRuns; ++i) {
      Runs[i].Bytes = bytes.data() + size_t(i) * kPiecesPerRun * kPieceSize;
      Give(Runs[i]);
    }
  }
  // The package is read no further for this file.
  ~TInflateAhead() {
    Queue.Withdraw(kKey);
    Queue.Settle(kKey);
  }
  TInflateAhead(const TInflateAhead&) = delete;
  TInflateAhead& operator=(const TInflateAhead&) = delete;

  // The next piece (of size 0 at the end of the file); raises what inflating it raised, after
  // the pieces before it. The piece stays the caller's until the next call.
  std::pair<const char*, int32_t> Next() {
    if (!Current || Current->Taken == Current->Sizes.size()) {
      if (Current) {
        if (Current->Error) std::rethrow_exception(Current->Error);
        Give(*Current);  // to be inflated after the other run
        Current = Current == &Runs[0] ? &Runs[1] : &Runs[0];
      } else {
        Current = &Runs[0];
      }
      Queue.Settle(Current->Ticket);
      Current->Taken = 0;
      if (Current->Sizes.empty()) std::rethrow_exception(Current->Error);
    }
    const size_t at = Current->Taken++;
    return {Current->Bytes + at * kPieceSize, Current->Sizes[at]};
  }

 private:
  static constexpr int kRuns = 2;
  static constexpr int kPiecesPerRun = 16;
  static constexpr char kKey[] = "inflating";
  struct TRun {
    char* Bytes = nullptr;
    std::vector<int32_t> Sizes;  // of the pieces inflated; the last is 0 at the end of the file
    size_t Taken = 0;            // pieces the caller has had
    std::exception_ptr Error;    // what inflating the piece after the last one raised
    TWorkQueue::TTicket Ticket = 0;
  };

  void Give(TRun& run) {
    run.Ticket = Queue.Submit(kKey, [this, &run] { Fill(run); });
  }
  // A job: the runs' jobs run one at a time, in turn.
  void Fill(TRun& run) {
    run.Sizes.clear();
    run.Error = nullptr;
    try {
      if (Ended) {
        run.Sizes.push_back(0);  // nothing is read past the end, or past a failure
        return;
      }
      for (int i = 0; i < kPiecesPerRun; ++i) {
        const int32_t size = Read(run.Bytes + size_t(i) * kPieceSize);
        run.Sizes.push_back(size);
        if (size <= 0) {
          Ended = true;
          return;
        }
      }
    } catch (...) {
      run.Error = std::current_exception();
      Ended = true;
    }
  }

  TWorkQueue& Queue;
  const TRead Read;
  TRun Runs[kRuns];
  TRun* Current = nullptr;  // the caller's run
  bool Ended = false;       // the jobs' own
};

}  // namespace

TFileWriter::TFileWriter(TPackageReader& package, TExtractor& extraction,
                         TWin32ExistingFiles& files, const TUITexts& texts, std::string winInitPath)
    : Package(package),
      Extraction(extraction),
      Existing(files),
      Texts(texts),
      WinInitPath(std::move(winInitPath)),
      Inflating({.Threads = 1}),
      // Enough waiting to keep the thread busy while the caller writes; a bound for the handles
      // held open. Woken for a batch, not for every file: a wake-up is a trip to the system too.
      Closing({.Threads = 1, .Batch = 16, .Limit = 256}) {}

TFileWriter::~TFileWriter() {
  // No file stays open for a reading ahead; the closing queue, when it goes, closes the rest.
  Ahead.reset();
}

TPathFacts TFileWriter::TSettledFiles::PathFacts(const std::string& path) {
  Writer.Settle(path);
  return Writer.Existing.PathFacts(path);
}

void TFileWriter::TSettledFiles::Written(const std::string& path) { Writer.Existing.Written(path); }

bool TFileWriter::TSettledFiles::FileExists(const std::string& path) {
  Writer.Settle(path);
  return Writer.Existing.FileExists(path);
}

int32_t TFileWriter::TSettledFiles::FileAge(const std::string& path) {
  Writer.Settle(path);
  return Writer.Existing.FileAge(path);
}

std::optional<TFileVersion> TFileWriter::TSettledFiles::FileVersion(const std::string& path) {
  Writer.Settle(path);
  return Writer.Existing.FileVersion(path);
}

std::unique_ptr<TByteSource> TFileWriter::TSettledFiles::OpenRead(const std::string& path) {
  Writer.Settle(path);
  return Writer.Existing.OpenRead(path);
}

TContentCheck TFileWriter::TSettledFiles::CheckContent(const std::string& path, uint32_t size) {
  Writer.Settle(path);
  if (Writer.Ahead) {
    const auto planned = Writer.AheadIndex.find(path);
    if (planned != Writer.AheadIndex.end() && planned->second >= Writer.AheadNext &&
        Writer.Ahead->Files()[planned->second].Size == size) {
      Writer.AheadNext = planned->second + 1;
      return Writer.Ahead->Take(planned->second);
    }
  }
  return ReadContent(Writer.Existing, path, size);
}

void TFileWriter::ReadAhead(const std::vector<TContentReadAhead::TFile>& files) {
  Ahead.reset();
  AheadIndex.clear();
  AheadNext = 0;
  std::vector<TContentReadAhead::TFile> safe = Existing.SafeToReadAhead(files);
  if (safe.empty()) return;
  for (size_t i = 0; i < safe.size(); ++i) AheadIndex[safe[i].Path] = i;
  // On the reading threads: the system's files alone, which are safe from any thread.
  Ahead = std::make_unique<TContentReadAhead>(
      std::move(safe),
      [this](const std::string& path, uint32_t size) { return ReadContent(Existing, path, size); });
}

void TFileWriter::Settle(const std::string& path) { Closing.Settle(SettleKey(path)); }

TTargetKind TFileWriter::TargetKind(const std::string& target, bool listedMissing) {
  if (listedMissing) return TTargetKind::Missing;
  const DWORD attributes = GetFileAttributesA(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return TTargetKind::Missing;
  return attributes & FILE_ATTRIBUTE_DIRECTORY ? TTargetKind::Folder : TTargetKind::File;
}

void TFileWriter::MakeFolders(const std::string& folder) {
  // A folder that failed is not among the made ones: it is tried again for the next file.
  if (MadeFolders.contains(folder)) return;
  // The nearest folder above that this writer has made already.
  std::string made = folder;
  do made = ExtractFilePath(made.substr(0, made.size() - 1));
  while (!made.empty() && !MadeFolders.contains(made));
  ForceFolders(folder, Texts, made);
  MadeFolders.insert(folder);
}

TFileWriter::TPlaced TFileWriter::InstallFile(const TFile& file, const TCopyDecision& decision,
                                              const TProgressEvent& progress) {
  TFileFacts facts;
  facts.Decision = decision;
  facts.Extracted = file.Offset == -1;
  // Nothing is asked about the target of a file that is kept. The listing may not know of a
  // folder that this run made under the target's name: a stored file trusts it all the same
  // (asking would cost a search of the folder per missing file); a copy, rare, asks.
  if (!decision.Skipped())
    facts.Target = TargetKind(file.Target, file.ListedMissing && !facts.Extracted);
  if (PlanFile(facts) == TFileStep::Skip) return {};
  MakeFolders(ExtractFilePath(file.Target));
  if (facts.Extracted)
    return Copy(Extraction.ExtractedPaths.at(file.Number), file.Target, facts, file.Date);
  Package.SeekPackage(file.Offset);
  return Stream(file.Target, facts, progress, file.Date);
}

std::string TFileWriter::ExtractStoredFile(const std::string& target,
                                           const TProgressEvent& progress,
                                           std::optional<uint32_t> fileDate, bool listedMissing) {
  TFileFacts facts;
  facts.Target = TargetKind(target, listedMissing);
  return Stream(target, facts, progress, fileDate).Written;
}

namespace {

// Whether a target that could not be written is held by a program that has it open, which the
// restart ends; any other refusal (a path the system cannot take, a missing drive, a full disk)
// would refuse the rename at the restart as well, and goes to the user now.
bool HeldOpen(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_ACCESS_DENIED || error == ERROR_USER_MAPPED_FILE;
}

}  // namespace

TFileWriter::TPlaced TFileWriter::Stream(const std::string& target, TFileFacts facts,
                                         const TProgressEvent& progress,
                                         std::optional<uint32_t> date) {
  const TExtractor::TStoredFile stored = Extraction.OpenStoredFile(target);
  Settle(target);
  std::string beside;  // the "vtr" file written beside the target
  for (;;) {
    const TFileStep step = PlanFile(facts);
    switch (step) {
      case TFileStep::Refuse:
        throw Exception(StoredFileWriteError(Texts, target));
      case TFileStep::Write: {
        TFileHandle file = CreateForWriting(target);
        if (!file) {
          if (!HeldOpen(GetLastError())) throw Exception(StoredFileWriteError(Texts, target));
          facts.InUse = true;
          break;
        }
        Pour(file, target, target, stored, progress);
        CloseLater(target, std::move(file), date);
        Existing.Written(target);
        return {step, target};
      }
      case TFileStep::WriteAtRestart: {
        const std::string later =
            ReplaceAtRestart(target, WinInitPath, [&](const std::string& temporary) {
              TFileHandle file = CreateForWriting(temporary);
              if (!file) RaiseLastInOutError(temporary);
              Pour(file, temporary, target, stored, progress);
              CloseLater(temporary, std::move(file), date);
            });
        Existing.Written(later);
        return {step, later};
      }
      case TFileStep::WriteBeside: {
        beside = TemporaryFileBeside(target);
        TFileHandle file = CreateForWriting(beside);
        if (!file) {
          DeleteFileA(beside.c_str());
          RaiseLastInOutError(beside);
        }
        Pour(file, beside, target, stored, progress);
        // Closed before it moves, with its date set on the handle that wrote it (opening the
        // file again for it would cost two more trips to the system); a rename keeps the date.
        const std::optional<FILETIME> lastWrite = date ? DosFileTime(*date) : std::nullopt;
        if (lastWrite) SetFileTime(file.Get(), nullptr, nullptr, &*lastWrite);
        file.Reset();
        if (MoveFileExA(beside.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
          Existing.Written(target);
          return {step, target};
        }
        facts.InUse = true;
        break;
      }
      case TFileStep::MoveAtRestart:
        ScheduleReplacement(beside, target, WinInitPath);
        Existing.Written(beside);
        return {step, beside};
      default:
        throw std::logic_error("no step to stream a stored file to " + target);
    }
  }
}

TFileWriter::TPlaced TFileWriter::Copy(const std::string& source, const std::string& target,
                                       TFileFacts facts, std::optional<uint32_t> date) {
  Settle(target);
  for (;;) {
    const TFileStep step = PlanFile(facts);
    switch (step) {
      case TFileStep::Refuse:
        throw Exception(StoredFileWriteError(Texts, target));
      case TFileStep::Copy:
        if (!CopyFileA(source.c_str(), target.c_str(), FALSE)) {
          if (!HeldOpen(GetLastError())) RaiseLastInOutError(target);
          facts.InUse = true;
          break;
        }
        Existing.Written(target);
        SetFileDate(target, date);
        return {step, target};
      case TFileStep::CopyAtRestart: {
        const std::string later =
            ReplaceAtRestart(target, WinInitPath, [&](const std::string& temporary) {
              if (!CopyFileA(source.c_str(), temporary.c_str(), FALSE))
                RaiseLastInOutError(temporary);
              SetFileDate(temporary, date);
            });
        Existing.Written(later);
        return {step, later};
      }
      default:
        throw std::logic_error("no step to copy an extracted file to " + target);
    }
  }
}

void TFileWriter::Pour(TFileHandle& file, const std::string& path, const std::string& target,
                       const TExtractor::TStoredFile& stored, const TProgressEvent& progress) {
  std::optional<TInflateAhead> ahead;
  if (Package.VolumeSize <= 0 && stored.CompressedSize > 2 * kPieceSize)
    ahead.emplace(
        Inflating,
        [stream = &stored.Stream](char* piece) { return stream->Read(piece, kPieceSize); },
        AheadRuns);
  Piece.resize(kPieceSize);
  auto readPiece = [&]() -> std::pair<const char*, int32_t> {
    try {
      if (ahead) return ahead->Next();
      return {Piece.data(), stored.Stream.Read(Piece.data(), kPieceSize)};
    } catch (const EAbort&) {
      throw;  // the user gave up at a missing volume: no read error to tell
    } catch (const std::exception&) {
      throw Exception(Extraction.StoredReadError(target));
    }
  };
  try {
    for (auto [data, count] = readPiece(); count > 0; std::tie(data, count) = readPiece()) {
      try {
        WriteAll(file, path, data, static_cast<size_t>(count));
        if (progress) progress(count);
      } catch (const std::exception&) {
        throw Exception(StoredFileWriteError(Texts, target));
      }
    }
  } catch (const std::exception&) {
    ahead.reset();  // the package is read no further for this file
    // A part of the file must not pass for the file, neither under its name nor as the "vtr"
    // file that would replace it at the restart (which is scheduled only once it is whole).
    file.Reset();
    DeleteFileA(path.c_str());
    throw;
  }
}

void TFileWriter::CloseLater(const std::string& path, TFileHandle file,
                             std::optional<uint32_t> date) {
  const std::optional<FILETIME> lastWrite = date ? DosFileTime(*date) : std::nullopt;
  // The handle is the job's once it is given (the job may even have run by then); until then a
  // failure to give it leaves it to file.
  Closing.Submit(SettleKey(path), [handle = file.Get(), lastWrite] {
    const TFileHandle written(handle);
    if (lastWrite) SetFileTime(written.Get(), nullptr, nullptr, &*lastWrite);
  });
  file.Release();
}

}  // namespace vantro
