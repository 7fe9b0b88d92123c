#include "controls/DirTree.h"

#include <vector>

#include "shared/AnsiText.h"
#include "shared/VantroTypes.h"

namespace vantro {

namespace {

// Positions (0-based) of the backslashes that are characters of their own.
std::vector<size_t> Backslashes(std::string_view path) {
  std::vector<size_t> found;
  const TAnsiRules& rules = AnsiRules();
  for (size_t i = 0; i < path.size(); ++i) {
    const auto byte = static_cast<unsigned char>(path[i]);
    if (rules.HasLeadBytes() && rules.IsLeadByte(byte) && i + 1 < path.size()) {
      ++i;  // the trail byte may be 0x5C and is no backslash
      continue;
    }
    if (byte == '\\') found.push_back(i);
  }
  return found;
}

bool EndsInBackslash(std::string_view path) {
  const std::vector<size_t> found = Backslashes(path);
  return !found.empty() && found.back() + 1 == path.size();
}

}  // namespace

int LevelCount(std::string_view path) { return static_cast<int>(Backslashes(path).size()); }

std::string LevelPrefix(std::string_view path, int n) {
  const std::vector<size_t> found = Backslashes(path);
  if (n < 1) return {};
  if (static_cast<size_t>(n) > found.size()) return std::string(path);
  return std::string(path.substr(0, found[static_cast<size_t>(n) - 1] + 1));
}

std::string AddBackslash(std::string_view path) {
  if (path.empty() || EndsInBackslash(path)) return std::string(path);
  return std::string(path) + '\\';
}

std::string RemoveBackslash(std::string_view path) {
  if (EndsInBackslash(path)) path.remove_suffix(1);
  return std::string(path);
}

std::string LastComponent(std::string_view path) {
  const std::string stripped = RemoveBackslash(path);
  const std::vector<size_t> found = Backslashes(stripped);
  return found.empty() ? stripped : stripped.substr(found.back() + 1);
}

char DriveLetter(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return 0;
  char letter = path[0];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  return letter >= 'A' && letter <= 'Z' ? letter : 0;
}

std::string DriveRoot(char letter) { return std::string(1, letter) + ":\\"; }

uint32_t FilterDrives(uint32_t logicalDrives, TDriveTypes listed,
                      const std::function<unsigned(char letter)>& driveType) {
  uint32_t mask = logicalDrives & ((1u << 26) - 1);
  for (int i = 0; i < 26; ++i) {
    const uint32_t bit = 1u << i;
    if (!(mask & bit)) continue;
    TDriveTypes needed = 0;
    switch (static_cast<TSystemDriveType>(driveType(static_cast<char>('A' + i)))) {
      case TSystemDriveType::Unknown:
        needed = drtUnknown;
        break;
      case TSystemDriveType::Removable:
        needed = drtRemovable;
        break;
      case TSystemDriveType::Fixed:
        needed = drtFixed;
        break;
      case TSystemDriveType::Remote:
        needed = drtRemote;
        break;
      case TSystemDriveType::CDRom:
        needed = drtCDRom;
        break;
      case TSystemDriveType::RamDisk:
        needed = drtRamDisk;
        break;
      default:
        break;  // no root directory, or a type of later systems: kept
    }
    if (needed && !(listed & needed)) mask &= ~bit;
  }
  return mask;
}

bool AcceptAttributes(uint32_t attributes, TDirTypes dirTypes) {
  if (dirTypes & dtAll) return true;
  if ((attributes & kAttrHidden) && !(dirTypes & dtHidden)) return false;
  if ((attributes & kAttrSystem) && !(dirTypes & dtSystem)) return false;
  if ((attributes & kAttrArchive) && !(dirTypes & dtArchive)) return false;
  return (dirTypes & dtNormal) || (attributes & (kAttrHidden | kAttrSystem | kAttrArchive));
}

bool BelowRecycleBin(std::string_view path) {
  const std::string lower = AnsiLowerCase(path);
  size_t found = lower.find("\\recycled\\");
  if (found == std::string::npos) found = lower.find("\\recycler\\");
  if (found == std::string::npos) return false;
  // 1-based position p of the match: refused when 0 < p < length - 9, that is when something
  // follows the bin's own backslash.
  const size_t position = found + 1;
  return position + 9 < lower.size();
}

std::string VolumeCaption(bool readable, std::string_view label, char letter) {
  const std::string drive = std::string("(") + letter + ":)";
  return readable ? std::string(label) + " " + drive : drive;
}

std::string DeepestExisting(std::string_view text,
                            const std::function<bool(const std::string& path)>& exists) {
  std::string path = RemoveBackslash(text);
  while (!path.empty() && !exists(path)) {
    // The dot makes the last component go even when the text ends in a delimiter.
    const std::string up = RemoveBackslash(ExtractFilePath(path + "."));
    if (up == path) break;
    path = up;
  }
  return path;
}

std::unique_ptr<TDirEntry> TDirEntry::ForPath(std::string_view path, void* data) {
  auto entry = std::make_unique<TDirEntry>();
  entry->Path = AnsiUpperCase(AddBackslash(path));
  entry->Data = data;
  return entry;
}

TLastPaths::TLastPaths(std::string_view currentDirectory) {
  for (int i = 0; i < 26; ++i)
    FPaths[static_cast<size_t>(i)] = DriveRoot(static_cast<char>('A' + i));
  Store(AnsiUpperCase(AddBackslash(currentDirectory)));
}

const std::string& TLastPaths::operator[](char letter) const {
  static const std::string none;
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  return letter >= 'A' && letter <= 'Z' ? FPaths[static_cast<size_t>(letter - 'A')] : none;
}

void TLastPaths::Store(std::string_view path) {
  if (const char letter = DriveLetter(path)) FPaths[static_cast<size_t>(letter - 'A')] = path;
}

}  // namespace vantro
