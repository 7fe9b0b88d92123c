// The rules of the directory tree that need no window: path levels and prefixes, the drive-type
// and attribute filters, the recycle-bin rule, drive captions, the node data, and the walk from a
// typed path to the deepest folder that exists. The Win32 tree (controls/win32/DirTree.h) asks
// the system and the shell and applies these.
//
// Paths are ANSI text: a "\" is only ever a character of its own, never the trail byte of a
// double-byte character.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vantro {

// Which folders the tree lists, combined with |.
enum TDirType : unsigned {
  dtReadOnly = 1,  // accepted, but no rule consults it
  dtHidden = 2,
  dtSystem = 4,
  dtArchive = 8,
  dtNormal = 16,
  dtAll = 32,
};
using TDirTypes = unsigned;

// Which drives the tree lists, combined with |.
enum TDriveType : unsigned {
  drtUnknown = 1,
  drtRemovable = 2,
  drtFixed = 4,
  drtRemote = 8,
  drtCDRom = 16,
  drtRamDisk = 32,
};
using TDriveTypes = unsigned;
inline constexpr TDriveTypes kAllDriveTypes =
    drtUnknown | drtRemovable | drtFixed | drtRemote | drtCDRom | drtRamDisk;

// The system's drive type numbers (what GetDriveTypeA gives).
enum class TSystemDriveType : unsigned {
  Unknown = 0,
  NoRootDir = 1,
  Removable = 2,
  Fixed = 3,
  Remote = 4,
  CDRom = 5,
  RamDisk = 6,
};

// File attribute bits the filters read.
inline constexpr uint32_t kAttrHidden = 0x02;
inline constexpr uint32_t kAttrSystem = 0x04;
inline constexpr uint32_t kAttrDirectory = 0x10;
inline constexpr uint32_t kAttrArchive = 0x20;

// The number of backslashes of a path.
int LevelCount(std::string_view path);
// The path up to and including its n-th backslash (n from 1); the whole path when it has fewer.
std::string LevelPrefix(std::string_view path, int n);
// Appends a backslash unless the path is empty or already ends in one.
std::string AddBackslash(std::string_view path);
// Removes one trailing backslash.
std::string RemoveBackslash(std::string_view path);
// The last component of a path without its trailing backslash ("C:\A\B\" gives "B"; a drive
// root gives "C:").
std::string LastComponent(std::string_view path);
// The drive letter (upper case) of a path that starts with one and a colon, else 0.
char DriveLetter(std::string_view path);
// The root of a drive: letter, colon, backslash.
std::string DriveRoot(char letter);

// The drives of logicalDrives (bit 0 = A) whose type is among the listed ones; drives without a
// root directory and of types the filter does not know are always kept.
uint32_t FilterDrives(uint32_t logicalDrives, TDriveTypes listed,
                      const std::function<unsigned(char letter)>& driveType);

// Whether a found folder with these attributes is listed under DirTypes.
bool AcceptAttributes(uint32_t attributes, TDirTypes dirTypes);

// Whether a path (with its trailing backslash) lies below a recycle bin folder: the bin itself
// directly below a root is not below it.
bool BelowRecycleBin(std::string_view path);

// A drive's caption: the volume label, " (", the letter and ":)" when the volume could be read;
// "(", the letter and ":)" when not.
std::string VolumeCaption(bool readable, std::string_view label, char letter);

// The deepest path on the way up from text (one trailing backslash removed) that exists:
// components are dropped from the end until exists holds, the text is empty, or a step changes
// nothing (a drive letter and colon of a missing drive).
std::string DeepestExisting(std::string_view text,
                            const std::function<bool(const std::string& path)>& exists);

// The shell objects of a node (Win32 only; defined and released by the Win32 tree).
struct TShellObjects;

// The data of a drive or folder node. A node without one is a placeholder child: it only makes
// the tree show an expand button, and goes when its parent's folders are read.
struct TDirEntry {
  // Makes the entry of a folder: the path in upper case with a trailing backslash.
  static std::unique_ptr<TDirEntry> ForPath(std::string_view path, void* data);

  std::string Path;
  bool Read = false;     // the folders below have been read
  void* Data = nullptr;  // the caller's pointer for this folder (from OnFindDir)
  // The folder's shell folder and its item identifier, bound when its share state is asked.
  std::shared_ptr<TShellObjects> Shell;
};

// What the tree remembers per drive letter A to Z.
class TLastPaths {
 public:
  // Every drive's root, and for the current directory's drive the current directory (upper case,
  // with its trailing backslash).
  explicit TLastPaths(std::string_view currentDirectory);
  const std::string& operator[](char letter) const;
  // Stores a node's path under its drive letter; a path without one is ignored.
  void Store(std::string_view path);

 private:
  std::array<std::string, 26> FPaths;
};

}  // namespace vantro
