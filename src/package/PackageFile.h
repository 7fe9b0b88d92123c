// The package file and its volumes.
//
// Fixed slot in the package file:
//   0     144  anything (the package may itself be a program file)
//   144     4  int32 DataStart: file offset of the package data
// Package data from DataStart on, all in volume 1, read by plain reads in this order:
//   4         int32 VolumeSize: bytes per volume; 0 or negative = a single file
//   block     the UI text table                       } package/HeaderBlocks.h
//   block     the settings script                     }
//   1, 1      PaintGradient, UseBackground             }
//   block     the background record, when UseBackground }
//   blocks    the support files named by the script
//   ...       the catalog sections
// A stored file lies at a logical offset (a position in the concatenation of all volumes):
//   4         int32 CompressedSize, never split by a volume boundary
//   ...       one zlib stream, which may run over any number of volumes
// Logical offset x lies in volume x div VolumeSize + 1 at x mod VolumeSize. Volume 1 is the
// package path itself; volume n is the path with the extension ".nnn" (at least three digits).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "package/ByteSource.h"
#include "package/PlainReader.h"
#include "package/UITexts.h"
#include "shared/Stream.h"

namespace vantro {

// The name of volume n of a package: the path itself for volume 1; otherwise the path with its
// extension replaced (or, without one, appended) by "." and n with at least three digits.
std::string VolumeName(const std::string& packagePath, int volume);

// Shows the prompt for a missing volume (a message box in Setup.exe) and returns when the user
// has answered it: true (OK) and the reader looks for the volume again, false (Cancel) and the
// reading is given up.
using TVolumePrompt = std::function<bool(const std::string& text)>;

class TPackageReader final : public TPlainReader {
 public:
  static constexpr int64_t DataStartOffset = 144;

  explicit TPackageReader(TPackageFileSystem& files) : Files(files) {}

  // Opens the package and reads DataStart and VolumeSize; the cursor is then on the UI texts.
  void OpenPackage(const std::string& path);
  void ClosePackage() { PackageFile.reset(); }
  bool IsOpen() const { return PackageFile != nullptr; }

  // Plain reads on the open file (never switching volumes).
  void ReadBuffer(void* buffer, size_t count) override;
  int64_t BytesLeft() override;

  // Positions the cursor at a logical offset, opening another volume when needed. While the
  // volume's file is missing, the prompt shows UI text 50 with the volume number and, after it,
  // the name of the volume's file, and the reader looks again, as often as it takes; a Cancel
  // raises EAbortRun, which ends the whole run, aborted. Without a
  // prompt a missing volume raises EInOutError.
  void SeekPackage(int32_t offset);

  // The texts and the window side of the missing-volume prompt (set once the UI texts are read).
  void SetVolumePrompt(const TUITexts* texts, TVolumePrompt prompt) {
    PromptTexts = texts;
    Prompt = std::move(prompt);
  }

  const std::string& PackagePath() const { return Path; }
  // The read cursor: the position in the open volume's file.
  int64_t FilePosition() const;
  // Reads at most count bytes of the open volume, short at its end (the volume loop's read).
  size_t ReadSome(void* buffer, size_t count);

  std::unique_ptr<TByteSource> PackageFile;
  int32_t DataStart = 0;
  int32_t VolumeSize = 0;
  int32_t CurrentVolume = 0;

 private:
  TByteSource& File();

  TPackageFileSystem& Files;
  std::string Path;
  const TUITexts* PromptTexts = nullptr;
  TVolumePrompt Prompt;
};

// The compressed bytes of one stored file, read from the package's current position across
// volumes. The caller sets Remaining to the file's CompressedSize right after creating it.
class TSetupDataFileStream final : public TStream {
 public:
  explicit TSetupDataFileStream(TPackageReader& package) : Package(package) {}

  // Delivers min(count, Remaining) bytes, switching to the next volume at a volume's end. A
  // volume that ends before the bytes it must hold raises EInOutError.
  int32_t Read(void* buffer, int32_t count) override;
  // The stream is never written: raises EStreamError "Invalid stream operation".
  int32_t Write(const void* buffer, int32_t count) override;
  // Answers the position query (offset 0 from the current position) with Position; anything
  // else raises EStreamError "Invalid stream operation".
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;

  int32_t Position = 0;
  int32_t Remaining = 0;

 private:
  TPackageReader& Package;
};

}  // namespace vantro
