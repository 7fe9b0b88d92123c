// The extraction target on Windows: every folder on the way to a file is opened as itself
// (FILE_FLAG_OPEN_REPARSE_POINT), checked to be a real folder and held open without
// FILE_SHARE_DELETE until the extraction ends, so that nobody can swap it for a junction or a
// link meanwhile; files are made with CREATE_NEW, which never opens what is already there.
#include "vantroit/writer/ExtractTarget.h"

#include <windows.h>

#include <map>
#include <utility>
#include <vector>

#include "shared/Exceptions.h"
#include "shared/win32/Handles.h"

namespace vantroit {

namespace {

std::wstring Wide(const std::string& text, UINT codePage) {
  if (text.empty()) return {};
  const int count = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(),
                                        static_cast<int>(text.size()), nullptr, 0);
  if (count <= 0) throw vantro::Exception(text + ": not a path Windows can spell");
  std::wstring wide(static_cast<size_t>(count), L'\0');
  MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                      wide.data(), count);
  return wide;
}

std::string Reason(DWORD error) {
  switch (error) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return "something is already there";
    default:
      break;
  }
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string reason = length ? std::string(text, length) : "system error " + std::to_string(error);
  if (text) LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == ' ' || reason.back() == '.'))
    reason.pop_back();
  return reason;
}

TTargetEntry EntryOf(DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return TTargetEntry::Link;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return TTargetEntry::Folder;
  return TTargetEntry::File;
}

class TWin32File final : public TTargetFile {
 public:
  TWin32File(vantro::TFileHandle handle, std::string shown)
      : Handle(std::move(handle)), Shown(std::move(shown)) {}

  void Write(const char* data, size_t count) override {
    while (count > 0) {
      const DWORD chunk = count > (1u << 20) ? (1u << 20) : static_cast<DWORD>(count);
      DWORD done = 0;
      if (!WriteFile(Handle.Get(), data, chunk, &done, nullptr) || done == 0) Fail();
      data += done;
      count -= done;
    }
  }
  void Close() override {
    if (!CloseHandle(Handle.Release())) Fail();
  }

 private:
  [[noreturn]] void Fail() const {
    throw vantro::Exception(Shown + ": cannot write the file (" + Reason(GetLastError()) + ")");
  }

  vantro::TFileHandle Handle;
  std::string Shown;
};

class TWin32Target final : public TExtractTarget {
 public:
  // The folder comes from the command line, in the ANSI code page; relative paths are UTF-8.
  explicit TWin32Target(std::string folder)
      : Folder(std::move(folder)), WideFolder(Wide(Folder, CP_ACP)) {
    while (WideFolder.size() > 1 && (WideFolder.back() == L'\\' || WideFolder.back() == L'/') &&
           WideFolder[WideFolder.size() - 2] != L':')
      WideFolder.pop_back();
  }

  std::string Shown(const std::string& relative) const override {
    std::string shown = Folder;
    if (relative.empty()) return shown;
    if (!shown.empty() && shown.back() != '\\' && shown.back() != '/') shown += '\\';
    for (const char c : relative) shown += c == '/' ? '\\' : c;
    return shown;
  }

  TTargetEntry EntryAt(const std::string& relative) override {
    if (relative.empty()) {
      const DWORD attributes = GetFileAttributesW(WideFolder.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES) return MissingOrFail(relative);
      return attributes & FILE_ATTRIBUTE_DIRECTORY ? TTargetEntry::Folder : TTargetEntry::File;
    }
    // A level on the way that is no real folder: what lies behind it is not the target's.
    for (size_t slash = relative.find('/'); slash != std::string::npos;
         slash = relative.find('/', slash + 1)) {
      const DWORD attributes = GetFileAttributesW(Full(relative.substr(0, slash)).c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES || EntryOf(attributes) != TTargetEntry::Folder)
        return TTargetEntry::Missing;
    }
    // The attributes of a link are its own: they show the reparse point, not the target.
    const DWORD attributes = GetFileAttributesW(Full(relative).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return MissingOrFail(relative);
    return EntryOf(attributes);
  }

  bool MakeFolder(const std::string& relative) override {
    if (relative.empty()) return MakeTargetFolder();
    HoldParents(relative);
    if (CreateDirectoryW(Full(relative).c_str(), nullptr)) {
      Hold(relative);
      return true;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS) Fail(relative, "cannot make the folder", error);
    Hold(relative);  // raises unless a real folder is there
    return false;
  }

  std::unique_ptr<TTargetFile> CreateNew(const std::string& relative) override {
    HoldParents(relative);
    vantro::TFileHandle handle(
        CreateFileW(Full(relative).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle) Fail(relative, "cannot create the file", GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle.Get(), &info))
      Fail(relative, "cannot create the file", GetLastError());
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))
      throw vantro::Exception(Shown(relative) + ": cannot create the file (a link is in the way)");
    return std::make_unique<TWin32File>(std::move(handle), Shown(relative));
  }

  void Rename(const std::string& from, const std::string& to) override {
    HoldParents(from);
    HoldParents(to);
    // Without MOVEFILE_REPLACE_EXISTING nothing at `to` is ever replaced.
    if (!MoveFileExW(Full(from).c_str(), Full(to).c_str(), 0))
      Fail(to, "cannot rename " + Shown(from) + " to it", GetLastError());
  }

  void RemoveFile(const std::string& relative) override {
    HoldParents(relative);
    if (!DeleteFileW(Full(relative).c_str()))
      Fail(relative, "cannot remove the file", GetLastError());
  }

  void RemoveFolder(const std::string& relative) override {
    // Our own handle would keep the folder from going.
    Held.erase(relative);
    if (relative.empty()) {
      while (!MadeLevels.empty()) {
        if (!RemoveDirectoryW(MadeLevels.back().c_str()))
          throw vantro::Exception(Folder + ": cannot remove the folder (" + Reason(GetLastError()) +
                                  ")");
        MadeLevels.pop_back();
      }
      return;
    }
    if (!RemoveDirectoryW(Full(relative).c_str()))
      Fail(relative, "cannot remove the folder", GetLastError());
  }

 private:
  [[noreturn]] void Fail(const std::string& relative, const std::string& what, DWORD error) const {
    throw vantro::Exception(Shown(relative) + ": " + what + " (" + Reason(error) + ")");
  }

  TTargetEntry MissingOrFail(const std::string& relative) const {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      return TTargetEntry::Missing;
    Fail(relative, "cannot look at it", error);
  }

  std::wstring Full(const std::string& relative) const {
    if (relative.empty()) return WideFolder;
    std::wstring path = WideFolder;
    if (path.back() != L'\\' && path.back() != L'/') path += L'\\';
    for (const wchar_t c : Wide(relative, CP_UTF8)) path += c == L'/' ? L'\\' : c;
    return path;
  }

  // Opens a folder as itself and keeps it open; raises unless it is a real folder. The target
  // folder itself may be reached through a link: its path is the caller's.
  void Hold(const std::string& relative) {
    if (Held.count(relative)) return;
    const DWORD flags =
        FILE_FLAG_BACKUP_SEMANTICS | (relative.empty() ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    vantro::TFileHandle handle(CreateFileW(Full(relative).c_str(), FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, flags, nullptr));
    if (!handle) Fail(relative, "cannot open the folder", GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle.Get(), &info))
      Fail(relative, "cannot open the folder", GetLastError());
    if (!relative.empty() && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
      throw vantro::Exception(Shown(relative) + ": cannot open the folder (a link is in the way)");
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      throw vantro::Exception(Shown(relative) + ": cannot open the folder (a file is in the way)");
    Held.emplace(relative, std::move(handle));
  }

  // The target folder and every folder above relative's last level, held.
  void HoldParents(const std::string& relative) {
    Hold("");
    for (size_t slash = relative.find('/'); slash != std::string::npos;
         slash = relative.find('/', slash + 1))
      Hold(relative.substr(0, slash));
  }

  bool MakeTargetFolder() {
    if (GetFileAttributesW(WideFolder.c_str()) != INVALID_FILE_ATTRIBUTES) {
      Hold("");
      return false;
    }
    // Each missing level, outermost first, so that a failure can remove just those. A level that
    // cannot be made (a drive, a share) is left to the final check.
    for (size_t i = 0; i <= WideFolder.size(); ++i) {
      if (i < WideFolder.size() && WideFolder[i] != L'\\' && WideFolder[i] != L'/') continue;
      const std::wstring level = WideFolder.substr(0, i);
      if (level.empty() || level.back() == L':' || level.back() == L'\\' || level.back() == L'/')
        continue;
      if (CreateDirectoryW(level.c_str(), nullptr)) MadeLevels.push_back(level);
    }
    Hold("");
    return true;
  }

  std::string Folder;
  std::wstring WideFolder;
  std::map<std::string, vantro::TFileHandle> Held;  // folders on the way, kept from being swapped
  std::vector<std::wstring> MadeLevels;             // of the target folder, outermost first
};

}  // namespace

std::unique_ptr<TExtractTarget> OpenExtractTarget(const std::string& folder) {
  return std::make_unique<TWin32Target>(folder);
}

}  // namespace vantroit
