#include "install/FileDecision.h"

#include <vector>

#include "package/CrcUnit.h"
#include "shared/Exceptions.h"

namespace vantro {

namespace {

constexpr size_t kCrcBlock = 32768;

// The system's codes for a file or a folder of its path that is not there.
bool MeansMissing(int errorCode) { return errorCode == 2 || errorCode == 3; }

using TOpened = TContentCheck::TOpened;

bool Identical(TExistingFiles& files, const std::string& path, uint32_t size, uint32_t crc,
               TOpened& opened) {
  opened = TOpened::Failed;
  // A missing file or one of another size is told by its directory entry: no open, no read.
  const TPathFacts facts = files.PathFacts(path);
  if (facts.Kind == TPathFacts::TKind::Missing) {
    opened = TOpened::Missing;
    return false;
  }
  if (facts.Kind == TPathFacts::TKind::File && facts.Size != int64_t(size)) {
    opened = TOpened::Yes;
    return false;
  }
  const TContentCheck check = files.CheckContent(path, size);
  opened = check.Opened;
  return check.Crc && *check.Crc == crc;
}

}  // namespace

TContentCheck TExistingFiles::CheckContent(const std::string& path, uint32_t size) {
  return ReadContent(*this, path, size);
}

TContentCheck ReadContent(TExistingFiles& files, const std::string& path, uint32_t size) {
  TContentCheck check;
  try {
    const std::unique_ptr<TByteSource> source = files.OpenRead(path);
    check.Opened = TOpened::Yes;
    if (source->Size() != int64_t(size)) return check;
    // On the stack: a fresh block from the heap costs more than reading a small file.
    char buffer[kCrcBlock];
    uint32_t running = 0;
    // The size is known to match: a last read to find the end would only tell that again.
    for (int64_t left = size; left > 0;) {
      const size_t got = source->ReadSome(buffer, kCrcBlock);
      if (got == 0) return check;  // shorter than the system said: no longer the file compared
      running = UpdateCrc32(buffer, static_cast<uint16_t>(got), running);
      left -= static_cast<int64_t>(got);
    }
    check.Crc = running;
  } catch (const EInOutError& error) {
    if (check.Opened == TOpened::Failed && MeansMissing(error.ErrorCode))
      check.Opened = TOpened::Missing;
  } catch (const Exception&) {
    // Not readable to its end: not the package's copy.
  }
  return check;
}

bool ExistingIsOlder(TExistingFiles& files, const std::string& path,
                     const TStoredFileFacts& stored) {
  bool older = files.FileAge(path) < static_cast<int32_t>(stored.Date);
  if (!stored.Version.HasVersion()) return older;
  const std::optional<TFileVersion> existing = files.FileVersion(path);
  if (!existing) return older;
  const int32_t existingHigh = static_cast<int32_t>(existing->High);
  const int32_t storedHigh = static_cast<int32_t>(stored.Version.High);
  if (existingHigh == storedHigh)
    older = static_cast<int32_t>(existing->Low) < static_cast<int32_t>(stored.Version.Low);
  else
    older = existingHigh < storedHigh;
  return older;
}

bool ExistingIsIdentical(TExistingFiles& files, const std::string& path, uint32_t size,
                         uint32_t crc) {
  TOpened opened;
  return Identical(files, path, size, crc, opened);
}

TCopyDecision DecideCopy(TExistingFiles& files, const std::string& path, uint8_t overwrite,
                         const TStoredFileFacts& stored) {
  TCopyDecision decision;
  if (overwrite != 0) {
    if (!files.FileExists(path)) return decision;  // nothing there to keep or to compare
    decision.ExistedBefore = true;
    if (overwrite != 1) {
      decision.Action = TCopyAction::KeepExisting;
      return decision;
    }
    if (!ExistingIsOlder(files, path, stored)) {
      decision.Action = TCopyAction::KeepNewer;
      return decision;
    }
  }
  TOpened opened;
  if (Identical(files, path, stored.Size, stored.Crc, opened)) {
    decision.Action = TCopyAction::KeepIdentical;
    decision.ExistedBefore = true;
    return decision;
  }
  if (overwrite == 0) {
    // A file that opened was there; one that would not open for another reason than its absence
    // may still be there (in use, no rights), which only the question tells.
    decision.ExistedBefore =
        opened == TOpened::Yes || (opened == TOpened::Failed && files.FileExists(path));
  }
  return decision;
}

}  // namespace vantro
