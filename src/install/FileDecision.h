// Whether the run installs a file or keeps the one already at its target, and how it counts a
// file's shared use. The facts about an existing file come through TExistingFiles, whose Win32
// side (install/win32/ExistingFiles.h) reads the real file and its version resource.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "model/Catalog.h"
#include "package/ByteSource.h"

namespace vantro {

// What the file system's directory tells of a path without opening it.
struct TPathFacts {
  enum class TKind { Unknown, Missing, Folder, File };
  TKind Kind = TKind::Unknown;
  int64_t Size = 0;  // of a file
};

// What reading an existing file for the identity check found.
struct TContentCheck {
  enum class TOpened { Yes, Missing, Failed };
  // Missing when the system said so on opening; Failed when it would not open for any other
  // reason.
  TOpened Opened = TOpened::Failed;
  // The CRC-32 of the whole file, read in blocks of 32,768 bytes; none when it did not open, was
  // not of the size asked, or could not be read to its end.
  std::optional<uint32_t> Crc;
};

class TExistingFiles {
 public:
  virtual ~TExistingFiles() = default;
  // Missing only when neither the path nor a folder on its way is there; Unknown when it cannot
  // tell (the decisions then open the file and learn it there).
  virtual TPathFacts PathFacts(const std::string&) { return {}; }
  // Told of every file the run writes, so that what PathFacts keeps of folders stays true.
  virtual void Written(const std::string&) {}
  // True for an existing file (not a folder).
  virtual bool FileExists(const std::string& path) = 0;
  // The last write time as a packed DOS date-time (date high, time low, local time), or -1 when
  // it cannot be had.
  virtual int32_t FileAge(const std::string& path) = 0;
  // The file version words of the version resource's fixed information; none when the file has
  // no version resource or its root block cannot be read.
  virtual std::optional<TFileVersion> FileVersion(const std::string& path) = 0;
  // Opens for reading only; raises EInOutError with the system's code.
  virtual std::unique_ptr<TByteSource> OpenRead(const std::string& path) = 0;
  // The identity check's reading of an existing file: ReadContent, or what gives the same.
  virtual TContentCheck CheckContent(const std::string& path, uint32_t size);
};

// Opens the file with files.OpenRead and, when it has this size, reads it for its CRC-32. A
// failure to open or read is in the result; anything else raised by files passes on.
TContentCheck ReadContent(TExistingFiles& files, const std::string& path, uint32_t size);

// What the package says about a stored file (its slots of the per-file tables).
struct TStoredFileFacts {
  uint32_t Date = 0;  // packed DOS date-time
  TFileVersion Version;
  uint32_t Size = 0;
  uint32_t Crc = 0;
};

// Whether the existing file is older than the package's copy: by date-time, both taken as
// signed 32-bit numbers; when the package's copy and the existing file both have version
// information, by version instead (most significant words, or the least significant ones when
// those are equal, each signed).
bool ExistingIsOlder(TExistingFiles& files, const std::string& path,
                     const TStoredFileFacts& stored);

// Whether the existing file has this size and, read in blocks of 32,768 bytes, this CRC-32. Any
// failure (no file, no access) gives false.
bool ExistingIsIdentical(TExistingFiles& files, const std::string& path, uint32_t size,
                         uint32_t crc);

enum class TCopyAction {
  Install,
  KeepNewer,      // mode 1: the existing file is not older
  KeepExisting,   // mode 2 or 3: an existing file is never replaced
  KeepIdentical,  // the existing file is the package's copy
};

struct TCopyDecision {
  TCopyAction Action = TCopyAction::Install;
  // A file was at the target before this run put anything there.
  bool ExistedBefore = false;
  bool Skipped() const { return Action != TCopyAction::Install; }
};

// The decision for one copy entry with overwrite mode 0 to 3: mode 0 installs unless an
// identical file is there, mode 1 also keeps a file that is not older, modes 2 and 3 keep any
// existing file. Asks for the size and CRC only when no other answer decides.
TCopyDecision DecideCopy(TExistingFiles& files, const std::string& path, uint8_t overwrite,
                         const TStoredFileFacts& stored);

}  // namespace vantro
