#include "package/win32/FileOps.h"

#include <algorithm>
#include <vector>

#include "package/ExtractionRules.h"
#include "shared/AnsiText.h"
#include "shared/Exceptions.h"
#include "shared/VantroTypes.h"
#include "shared/win32/LastError.h"
#include "stub/StubLayout.h"

namespace vantro {

namespace {

TMoveFileExA MoveFileExCall = MoveFileExA;

constexpr char kRenameSection[] = "Rename";
// The size the "Rename" section is first read with; a section that fills it is read again with
// a larger buffer, so that appending never drops or cuts a line.
constexpr size_t kRenameBufferSize = 0x7000;
// Beyond this a section is not rewritten at all: the entry is skipped rather than risk the file.
constexpr size_t kRenameBufferLimit = 16 * kRenameBufferSize;

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The 8.3 form of an existing path; the path itself when the system has none for it.
std::string ShortPath(const std::string& path) {
  char buffer[261];
  const DWORD length = GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
  if (length == 0 || length >= sizeof buffer) return path;
  return std::string(buffer, length);
}

std::string WindowsFolderWinInit() {
  char buffer[MAX_PATH + 1];
  const UINT length = GetWindowsDirectoryA(buffer, sizeof buffer);
  if (length == 0 || length >= sizeof buffer) return {};
  return StripBackslash(std::string(buffer, length)) + "\\WININIT.INI";
}

// WinInitPath is set by the system-folder step, which runs only when installing is allowed; a
// restart operation before it (or without it) looks up the Windows folder itself.
std::string WinInitFile(const std::string& winInitPath) {
  return winInitPath.empty() ? WindowsFolderWinInit() : winInitPath;
}

// The lines of the "Rename" section, each ended by a zero, as the profile API gives them; false
// when the section is larger than we are prepared to rewrite.
bool ReadRenameSection(const std::string& iniPath, std::string& lines) {
  for (size_t size = kRenameBufferSize; size <= kRenameBufferLimit; size *= 2) {
    std::vector<char> buffer(size);
    const DWORD length = GetPrivateProfileSectionA(kRenameSection, buffer.data(),
                                                   static_cast<DWORD>(size), iniPath.c_str());
    // A section that does not fit comes back cut off, with size - 2 characters.
    if (length + 2 >= size) continue;
    lines.assign(buffer.data(), length);
    while (!lines.empty() && lines.back() == '\0') lines.pop_back();
    if (!lines.empty()) lines += '\0';
    return true;
  }
  return false;
}

// Adds the line "NUL=shortPath" to the section. A write by key would replace an earlier "NUL="
// line, so the whole section is written back with the new line after the existing ones.
void AppendDeleteLine(const std::string& iniPath, const std::string& shortPath) {
  std::string lines;
  if (!ReadRenameSection(iniPath, lines)) return;
  if (lines.empty()) {
    WritePrivateProfileStringA(kRenameSection, "NUL", shortPath.c_str(), iniPath.c_str());
    return;
  }
  lines += "NUL=" + shortPath;
  lines += '\0';
  lines += '\0';
  WritePrivateProfileSectionA(kRenameSection, lines.data(), iniPath.c_str());
}

// The 0-based positions of the "\" characters of a path, skipping trail bytes.
std::vector<size_t> BackslashPositions(const std::string& path) {
  const TAnsiRules& rules = AnsiRules();
  std::vector<size_t> positions;
  for (size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (rules.IsLeadByte(c))
      ++i;
    else if (c == '\\')
      positions.push_back(i);
  }
  return positions;
}

void MakeFolderLevel(const std::string& folder) {
  if (SetCurrentDirectoryA(folder.c_str())) return;
  if (!CreateDirectoryA(folder.c_str(), nullptr)) RaiseLastInOutError(folder);
}

// Whether the folder (ending in "\") is one of the kept folders or a parent of one.
bool HoldsKeptFolder(const std::string& folder, const std::vector<std::string>& keptFolders) {
  for (const std::string& kept : keptFolders) {
    if (kept.empty()) continue;
    const std::string keptFolder = StripBackslash(kept) + "\\";
    if (keptFolder.size() >= folder.size() &&
        AnsiSameText(std::string_view(keptFolder).substr(0, folder.size()), folder))
      return true;
  }
  return false;
}

}  // namespace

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

std::optional<FILETIME> DosFileTime(uint32_t dosDate) {
  FILETIME local;
  FILETIME utc;
  if (DosDateTimeToFileTime(static_cast<WORD>(dosDate >> 16), static_cast<WORD>(dosDate), &local) &&
      LocalFileTimeToFileTime(&local, &utc))
    return utc;
  return std::nullopt;
}

TMoveFileExA OverrideMoveFileEx(TMoveFileExA replacement) {
  const TMoveFileExA previous = MoveFileExCall;
  MoveFileExCall = replacement ? replacement : MoveFileExA;
  return previous;
}

void DeleteAtRestart(const std::string& path, const std::string& winInitPath,
                     const std::vector<std::string>& keptFolders) {
  if (!FileExists(path)) return;
  if (DeleteFileA(path.c_str())) {
    RemoveEmptyFolders(ExtractFilePath(path), keptFolders);
    return;
  }
  const std::string shortPath = ShortPath(path);
  if (MoveFileExCall(shortPath.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) return;
  const std::string iniPath = WinInitFile(winInitPath);
  if (!iniPath.empty()) AppendDeleteLine(iniPath, shortPath);
}

void RemoveEmptyFolders(std::string folder, const std::vector<std::string>& keptFolders) {
  while (!folder.empty() && folder.back() == '\\' && !HoldsKeptFolder(folder, keptFolders) &&
         RemoveDirectoryA(folder.c_str()))
    folder = ExtractFilePath(folder.substr(0, folder.size() - 1));
}

void ForceFolders(const std::string& path, const TUITexts& texts, const std::string& existing) {
  try {
    const std::vector<size_t> separators = BackslashPositions(path);
    // The first level is the drive: the part up to the first "\" from the third character on.
    auto next = separators.begin();
    while (next != separators.end() && *next < 2) ++next;
    if (next == separators.end()) {
      if (!SetCurrentDirectoryA(path.c_str())) RaiseLastInOutError(path);
      return;
    }
    const bool below = !existing.empty() && existing.back() == '\\' &&
                       path.size() > existing.size() && path.starts_with(existing);
    const std::string drive = path.substr(0, *next + 1);
    if (!below && !SetCurrentDirectoryA(drive.c_str())) RaiseLastInOutError(drive);
    for (++next; next != separators.end(); ++next)
      if (!below || *next >= existing.size()) MakeFolderLevel(path.substr(0, *next));
    if (separators.back() != path.size() - 1) MakeFolderLevel(path);
  } catch (const Exception& error) {
    throw Exception(FolderError(texts, path, error.Message()));
  }
}

std::string TemporaryFileBeside(const std::string& target) {
  std::string folder = ExtractFilePath(target);
  if (folder.empty()) folder = ".";
  char buffer[MAX_PATH + 1];
  if (!GetTempFileNameA(folder.c_str(), "vtr", 0, buffer)) RaiseLastInOutError(folder);
  return buffer;
}

void ScheduleReplacement(const std::string& temporary, const std::string& target,
                         const std::string& winInitPath) {
  const std::string shortTemporary = ShortPath(temporary);
  const std::string shortTarget = ShortPath(target);
  // Without the replace flag the delayed move would keep the old target and drop the new file.
  if (MoveFileExCall(shortTemporary.c_str(), shortTarget.c_str(),
                     MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING))
    return;
  const std::string iniPath = WinInitFile(winInitPath);
  if (!iniPath.empty())
    WritePrivateProfileStringA(kRenameSection, shortTarget.c_str(), shortTemporary.c_str(),
                               iniPath.c_str());
}

std::string ReplaceAtRestart(const std::string& target, const std::string& winInitPath,
                             const std::function<void(const std::string& temporary)>& write) {
  const std::string temporary = TemporaryFileBeside(target);
  try {
    write(temporary);
  } catch (...) {
    DeleteFileA(temporary.c_str());
    throw;
  }
  ScheduleReplacement(temporary, target, winInitPath);
  return temporary;
}

std::string CompleteTempFolder(std::string systemTempPath, const std::string& programFolder) {
  if (systemTempPath.empty()) return programFolder;
  if (systemTempPath.back() != '\\') systemTempPath += '\\';
  return systemTempPath;
}

std::string ProgramPath() {
  std::vector<char> buffer(MAX_PATH + 1);
  for (;;) {
    const DWORD length =
        GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) RaiseLastInOutError("the program file");
    if (length < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

std::string DetermineTempFolder() {
  char buffer[260];
  const DWORD length = GetTempPathA(sizeof buffer, buffer);
  const bool gotPath = length > 0 && length < sizeof buffer;
  return CompleteTempFolder(gotPath ? std::string(buffer, length) : std::string(),
                            ExtractFilePath(ProgramPath()));
}

void RestoreUserTempVariables() {
  const char* const names[][2] = {{"TMP", stub::UserTmpVariable}, {"TEMP", stub::UserTempVariable}};
  for (const auto& name : names) {
    const DWORD size = GetEnvironmentVariableA(name[1], nullptr, 0);
    if (size == 0) continue;
    std::string saved(size, '\0');
    saved.resize(GetEnvironmentVariableA(name[1], saved.data(), size));
    if (!saved.empty() && saved[0] == '+')
      SetEnvironmentVariableA(name[0], saved.c_str() + 1);
    else if (saved == "-")
      SetEnvironmentVariableA(name[0], nullptr);
    SetEnvironmentVariableA(name[1], nullptr);
  }
}

}  // namespace vantro
