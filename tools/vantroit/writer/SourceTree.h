// Folders taken from disk: a project's component folder may name a source directory, whose files
// and subfolders the tool takes as they lie. The walk's order is fixed (names sorted byte-wise,
// a folder's files before its subfolders), so one tree gives the same package on every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantroit {

// The longest file and folder names the package can install (the folder tree's length byte
// stops at 253; Windows takes 255 characters per name).
inline constexpr size_t MaxStoredFileName = 255;
inline constexpr size_t MaxFolderName = 253;

// A name as the package holds it (Windows-1252), or vantro::EConvertError saying why it cannot
// be one: not UTF-8, no Windows-1252 character, longer than maxBytes, a character Windows
// forbids in file names, a trailing dot or blank, or a reserved device name (CON, LPT1.txt).
std::string StoredName(std::string_view utf8Name, size_t maxBytes);

// The same rules for a name already in Windows-1252: why it cannot be one, or "" when it can.
std::string NameFault(std::string_view name, size_t maxBytes);

// True for a name (Windows-1252) that Windows takes for a device whatever the folder: CON, PRN,
// AUX, NUL, CONIN$, CONOUT$, COM0 to COM9 and LPT0 to LPT9 (also with a superscript 1, 2 or 3),
// each also with blanks after it or with any extension ("nul.txt", "COM1 .log").
bool IsDeviceName(std::string_view name);

// Glob patterns over paths below the source directory, '/' between folders: * (any characters
// but '/'), ? (one character but '/'), [set] with ranges and a leading ! or ^ to negate, and
// **/ (any number of folders, none included). A pattern without '/' matches the file name alone.
class TPathPattern {
 public:
  // Raises vantro::EConvertError for a pattern that cannot be read (an unclosed [).
  explicit TPathPattern(std::string pattern);
  bool Matches(std::string_view relativePath) const;

 private:
  std::string Pattern;
  bool NameOnly;
};

struct TSourceFile {
  std::string Path;          // on disk
  std::string Name;          // in the package (Windows-1252)
  std::string RelativePath;  // UTF-8, '/' between folders, for messages
  int64_t Size = 0;
};

struct TSourceFolder {
  std::string Name;  // Windows-1252; empty for the source directory itself
  std::vector<TSourceFile> Files;
  std::vector<TSourceFolder> Folders;  // only those that hold a taken file somewhere below
};

// Walks a source directory. A file is taken when it matches an include pattern (all are, with
// none) and no exclude pattern. Raises vantro::Exception naming the file or folder for a missing
// directory, a symbolic link, something that is no regular file, a file or folder that cannot be
// read, a name the package cannot hold, no file taken at all, and more than maxFiles files.
// With matched, it receives for each include pattern and then each exclude pattern whether it
// matched any file.
TSourceFolder WalkSourceDir(const std::string& directory, const std::vector<TPathPattern>& include,
                            const std::vector<TPathPattern>& exclude, size_t maxFiles,
                            std::vector<bool>* matched = nullptr);

}  // namespace vantroit
