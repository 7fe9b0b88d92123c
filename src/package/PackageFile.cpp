#include "package/PackageFile.h"

#include <algorithm>
#include <cstdint>

#include "shared/AnsiText.h"
#include "shared/Exceptions.h"
#include "shared/Format.h"
#include "shared/VantroTypes.h"

namespace vantro {

namespace {

const char* const InvalidStreamOperation = "Invalid stream operation";

}  // namespace

std::string VolumeName(const std::string& packagePath, int volume) {
  if (volume == 1) return packagePath;
  // The extension is the part from the last "." of the file name on; the trail byte of a
  // double-byte character is neither a delimiter nor a ".".
  const size_t folder = FolderPartLength(packagePath, "\\/:");
  size_t stem = packagePath.size();
  const TAnsiRules& rules = AnsiRules();
  for (size_t i = folder; i < packagePath.size(); ++i) {
    if (rules.IsLeadByte(static_cast<unsigned char>(packagePath[i])))
      ++i;
    else if (packagePath[i] == '.')
      stem = i;
  }
  std::string number = std::to_string(volume);
  if (number.size() < 3) number.insert(0, 3 - number.size(), '0');
  return packagePath.substr(0, stem) + "." + number;
}

TByteSource& TPackageReader::File() {
  if (!PackageFile) throw EInOutError(TInOutCode::FileNotOpen, Path);
  return *PackageFile;
}

void TPackageReader::OpenPackage(const std::string& path) {
  ClosePackage();
  Path = path;
  PackageFile = Files.OpenRead(path);
  File().Seek(DataStartOffset);
  DataStart = ReadInt32();
  File().Seek(DataStart);
  VolumeSize = ReadInt32();
  CurrentVolume = 1;
}

void TPackageReader::ReadBuffer(void* buffer, size_t count) {
  TByteSource& file = File();
  if (static_cast<int64_t>(count) > file.Size() - file.Position())
    throw EInOutError(TInOutCode::ReadBeyondEndOfFile);
  if (file.ReadSome(buffer, count) != count) throw EInOutError(TInOutCode::ReadBeyondEndOfFile);
}

int64_t TPackageReader::BytesLeft() {
  TByteSource& file = File();
  return std::max<int64_t>(file.Size() - file.Position(), 0);
}

int64_t TPackageReader::FilePosition() const { return PackageFile ? PackageFile->Position() : 0; }

size_t TPackageReader::ReadSome(void* buffer, size_t count) {
  return File().ReadSome(buffer, count);
}

void TPackageReader::SeekPackage(int32_t offset) {
  // A negative offset names no place in the package (the catalog uses -1 for "not stored").
  if (offset < 0) throw EInOutError(TInOutCode::NegativeSeek, Path);
  if (VolumeSize <= 0) {
    File().Seek(offset);
    return;
  }
  const int volume = offset / VolumeSize + 1;
  if (volume != CurrentVolume) {
    PackageFile.reset();
    const std::string name = VolumeName(Path, volume);
    while (!Files.FileExists(name)) {
      if (!Prompt || !PromptTexts) throw EInOutError(TInOutCode::FileNotFound, name);
      // The file's own name, whichever separator the system's path uses.
      const std::string file = name.substr(name.find_last_of("\\/") + 1);
      if (!Prompt(PromptTexts->Format(UITextMissingVolume, volume) + "\r\r" + file))
        throw EAbortRun();
    }
    PackageFile = Files.OpenRead(name);
    CurrentVolume = volume;
  }
  File().Seek(offset % VolumeSize);
}

int32_t TSetupDataFileStream::Read(void* buffer, int32_t count) {
  count = std::min(count, Remaining);
  if (count <= 0) return 0;
  char* out = static_cast<char*>(buffer);
  if (Package.VolumeSize <= 0) {
    Package.ReadBuffer(out, static_cast<size_t>(count));
  } else {
    int32_t done = 0;
    while (done < count) {
      // What the open volume holds from the cursor on; a volume that ends sooner is damaged
      // (or the data would lie beyond the last volume), and asking for a further volume would
      // only prompt for one that does not exist.
      const int64_t inVolume = Package.VolumeSize - Package.FilePosition();
      const size_t want = static_cast<size_t>(std::min<int64_t>(count - done, inVolume));
      if (want > 0) {
        const size_t got = Package.ReadSome(out + done, want);
        if (got != want) throw EInOutError(TInOutCode::ReadBeyondEndOfFile);
        done += static_cast<int32_t>(got);
      }
      if (done < count) {
        const int64_t next = int64_t(Package.CurrentVolume) * Package.VolumeSize;
        if (next > INT32_MAX) throw EInOutError(TInOutCode::ReadBeyondEndOfFile);
        Package.SeekPackage(static_cast<int32_t>(next));
      }
    }
  }
  Position += count;
  Remaining -= count;
  return count;
}

int32_t TSetupDataFileStream::Write(const void*, int32_t) {
  throw EStreamError(InvalidStreamOperation);
}

int64_t TSetupDataFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  if (offset == 0 && origin == TSeekOrigin::Current) return Position;
  throw EStreamError(InvalidStreamOperation);
}

}  // namespace vantro
