#include "install/win32/ExistingFiles.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "package/win32/Win32FileSystem.h"
#include "shared/AnsiText.h"
#include "shared/VantroTypes.h"
#include "shared/win32/SystemDlls.h"

namespace vantro {

namespace {

// Appends the name in upper case when the system matches it as ASCII's upper case does, nothing
// else than itself: printable ASCII without wildcards, no "~" (a short name stands for another),
// not ending in a dot or a blank (which the system drops) and no device name. False otherwise.
bool AppendPlainName(std::string_view name, std::string& out) {
  if (name.empty() || name == "." || name == ".." || name.back() == '.' || name.back() == ' ')
    return false;
  const size_t start = out.size();
  for (const char c : name) {
    if (c < 0x20 || c > 0x7E || std::strchr("~*?\"<>|/:\\", c)) return false;
    out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  const std::string_view upper = std::string_view(out).substr(start);
  const std::string_view base = upper.substr(0, upper.find('.'));
  static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* device : devices)
    if (base == device) return false;
  if (base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '0' &&
      base[3] <= '9')
    return false;
  return true;
}

std::optional<std::string> PlainName(std::string_view name) {
  std::string upper;
  upper.reserve(name.size());
  if (!AppendPlainName(name, upper)) return std::nullopt;
  return upper;
}

// A whole path in upper case when every level of it is a plain name below a drive ("C:\..."):
// two such paths name one file only when they are equal.
std::optional<std::string> PlainPath(std::string_view path) {
  if (path.size() < 4 || path[1] != ':' || path[2] != '\\' ||
      !std::isalpha(static_cast<unsigned char>(path[0])))
    return std::nullopt;
  std::string folded;
  folded.reserve(path.size());
  folded += static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
  folded += ':';
  for (size_t at = 3; at <= path.size();) {
    const size_t end = std::min(path.find('\\', at), path.size());
    folded += '\\';
    if (!AppendPlainName(path.substr(at, end - at), folded)) return std::nullopt;
    at = end + 1;
  }
  return folded;
}

}  // namespace

TWin32ExistingFiles::TListing& TWin32ExistingFiles::Listing(const std::string& folder) {
  std::string key = AnsiUpperCase(folder);
  const auto known = Listings.find(key);
  if (known != Listings.end()) return known->second;
  TListing& listing = Listings[std::move(key)];
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    // A folder that is not there holds nothing (yet).
    const DWORD error = GetLastError();
    listing.Usable = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return listing;
  }
  listing.Usable = true;
  do {
    const std::string_view name = found.cFileName;
    if (name == "." || name == "..") continue;
    const std::optional<std::string> plain = PlainName(name);
    if (!plain) {
      listing.Usable = false;
      break;
    }
    TPathFacts facts{TPathFacts::TKind::Folder, 0};
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      facts = {TPathFacts::TKind::File, int64_t(found.nFileSizeHigh) << 32 | found.nFileSizeLow};
    listing.Names[*plain] = facts;
  } while (FindNextFileA(search, &found));
  if (listing.Usable && GetLastError() != ERROR_NO_MORE_FILES) listing.Usable = false;
  FindClose(search);
  if (!listing.Usable) listing.Names.clear();
  return listing;
}

void TWin32ExistingFiles::Written(const std::string& path) {
  const std::string folder = ExtractFilePath(path);
  const auto known = Listings.find(AnsiUpperCase(folder));
  if (known == Listings.end() || !known->second.Usable) return;
  if (const std::optional<std::string> plain =
          PlainName(std::string_view(path).substr(folder.size())))
    known->second.Names[*plain].reset();
  else
    known->second = {};  // a name only the system matches: it answers for this folder now
}

TPathFacts TWin32ExistingFiles::PathFacts(const std::string& path) {
  const std::string folder = ExtractFilePath(path);
  if (!folder.empty()) {
    const std::optional<std::string> plain =
        PlainName(std::string_view(path).substr(folder.size()));
    if (plain) {
      const TListing& listing = Listing(folder);
      if (listing.Usable) {
        const auto listed = listing.Names.find(*plain);
        if (listed == listing.Names.end()) return {TPathFacts::TKind::Missing, 0};
        if (listed->second) return *listed->second;
      }
    }
  }
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      return {TPathFacts::TKind::Missing, 0};
    return {};
  }
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return {TPathFacts::TKind::Folder, 0};
  return {TPathFacts::TKind::File, int64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow};
}

bool TWin32ExistingFiles::FileExists(const std::string& path) {
  return TWin32FileSystem().FileExists(path);
}

int32_t TWin32ExistingFiles::FileAge(const std::string& path) {
  // The attributes, not a directory search: a "*" or "?" in the path must match no other file.
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
  FILETIME local;
  WORD date = 0, time = 0;
  if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) ||
      !FileTimeToDosDateTime(&local, &date, &time))
    return -1;
  return static_cast<int32_t>(uint32_t(date) << 16 | time);
}

std::optional<TFileVersion> TWin32ExistingFiles::FileVersion(const std::string& path) {
  DWORD ignored = 0;
  const DWORD size = sys::GetFileVersionInfoSizeA(path.c_str(), &ignored);
  if (size == 0) return std::nullopt;
  std::vector<char> info(size);
  if (!sys::GetFileVersionInfoA(path.c_str(), 0, size, info.data())) return std::nullopt;
  void* fixed = nullptr;
  UINT length = 0;
  if (!sys::VerQueryValueA(info.data(), "\\", &fixed, &length) || fixed == nullptr ||
      length < sizeof(VS_FIXEDFILEINFO))
    return std::nullopt;
  const auto* version = static_cast<const VS_FIXEDFILEINFO*>(fixed);
  return TFileVersion{version->dwFileVersionLS, version->dwFileVersionMS};
}

std::unique_ptr<TByteSource> TWin32ExistingFiles::OpenRead(const std::string& path) {
  return TWin32FileSystem().OpenRead(path);
}

std::vector<TContentReadAhead::TFile> TWin32ExistingFiles::SafeToReadAhead(
    const std::vector<TContentReadAhead::TFile>& files) {
  std::vector<size_t> there;
  for (size_t i = 0; i < files.size(); ++i) {
    const TPathFacts facts = PathFacts(files[i].Path);
    if (facts.Kind == TPathFacts::TKind::File && facts.Size == int64_t(files[i].Size))
      there.push_back(i);
  }
  if (there.empty()) return {};  // a first installation compares nothing
  std::unordered_map<std::string, int> uses;
  std::vector<std::string> plainPaths;
  for (const TContentReadAhead::TFile& file : files) {
    std::optional<std::string> plain = PlainPath(file.Path);
    if (!plain) return {};
    ++uses[*plain];
    plainPaths.push_back(std::move(*plain));
  }
  std::vector<TContentReadAhead::TFile> safe;
  for (const size_t i : there)
    if (uses[plainPaths[i]] == 1) safe.push_back(files[i]);
  return safe;
}

}  // namespace vantro
