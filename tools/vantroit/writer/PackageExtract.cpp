#include "vantroit/writer/PackageExtract.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

#include "model/Catalog.h"
#include "model/CatalogEntries.h"
#include "package/CrcUnit.h"
#include "package/HeaderBlocks.h"
#include "package/SettingsScript.h"
#include "package/unZLIB.h"
#include "shared/Exceptions.h"
#include "vantroit/writer/Windows1252.h"

namespace vantroit {

namespace fs = std::filesystem;

namespace {

struct TPlanned {
  size_t Number = 0;     // file number
  std::string Name;      // package name (Windows-1252), for messages
  std::string Relative;  // UTF-8, '/' between folders
  std::string Content;   // support files: already read
  bool Stored = false;
};

// One name of a path as a folder or file name below the target, or an error.
std::string SafeName(const std::string& ansi, const std::string& wholePath) {
  const auto refuse = [&wholePath](const std::string& why) {
    throw vantro::EPackageError("the name " + Utf8FromWindows1252(wholePath) + " " + why +
                                "; nothing was extracted");
  };
  if (ansi.empty() || ansi == "." || ansi == "..") refuse("would leave the target folder");
  for (const char c : ansi) {
    if (c == '/' || c == ':') refuse("would leave the target folder");
    if (static_cast<unsigned char>(c) < 32) refuse("holds a control character");
  }
  return Utf8FromWindows1252(ansi);
}

// A folder path of the package ("%APPFOLDER%\Help") as a relative path; a root ("\x", "C:")
// is refused.
std::string SafePath(const std::string& ansi) {
  std::string out;
  size_t start = 0;
  for (;;) {
    const size_t end = std::min(ansi.find('\\', start), ansi.size());
    const std::string part = ansi.substr(start, end - start);
    // A trailing backslash ("%APPFOLDER%\") names the same folder.
    if (!(part.empty() && end == ansi.size() && start > 0))
      out += (out.empty() ? "" : "/") + SafeName(part, ansi);
    if (end == ansi.size()) break;
    start = end + 1;
  }
  return out;
}

// The folder path of each stored file's first file entry: components in order, a folder's own
// entries before its subfolders.
void FirstPlaces(const vantro::TComponentFolder& folder, const std::string& path,
                 std::map<size_t, std::string>& places) {
  if (!folder.Entries.empty())
    for (const vantro::TFolderEntry& entry : vantro::DecodeEntries(folder.Entries))
      if (entry.Kind == vantro::TEntryKind::File) places.emplace(entry.FileNumber, path);
  for (size_t i = 0; i < folder.Count(); ++i) {
    const vantro::TComponentFolder& sub = folder.Folder(i);
    const std::string name =
        path.empty() ? SafePath(sub.RawName) : SafeName(sub.RawName, sub.RawName);
    FirstPlaces(sub, path.empty() ? name : path + "/" + name, places);
  }
}

fs::path PathOf(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Writes through a temporary file that only becomes the file once it is complete.
class TPartFile {
 public:
  explicit TPartFile(const fs::path& final)
      : Final(final), Part(final.string() + ".vantroit-part") {
    Out.open(Part, std::ios::binary | std::ios::trunc);
    if (!Out) throw vantro::Exception(Part.string() + ": cannot create the file");
  }
  ~TPartFile() {
    if (Out.is_open()) Out.close();
    std::error_code ignored;
    if (!Done) fs::remove(Part, ignored);
  }
  void Write(const char* data, size_t count) {
    Out.write(data, static_cast<std::streamsize>(count));
    if (!Out) throw vantro::Exception(Part.string() + ": cannot write the file");
  }
  void Commit() {
    Out.close();
    if (!Out) throw vantro::Exception(Part.string() + ": cannot write the file");
    std::error_code error;
    fs::rename(Part, Final, error);
    if (error)
      throw vantro::Exception(Final.string() + ": cannot write the file (" + error.message() + ")");
    Done = true;
  }

 private:
  fs::path Final, Part;
  std::ofstream Out;
  bool Done = false;
};

}  // namespace

std::vector<std::string> ExtractPackage(const std::string& package, const std::string& target,
                                        vantro::TPackageFileSystem& files, bool force) {
  vantro::TPackageReader reader(files);
  reader.OpenPackage(package);
  const vantro::THeaderBlocks header = vantro::ReadHeaderBlocks(reader);
  vantro::TSettingsScript script(header.Script);
  const bool useBackground = header.UseBackground != 0;
  const vantro::TScriptFields f = vantro::ReadScriptFields(script, useBackground);

  // 1. The support files, read whole as the engine reads them, and the catalog after them.
  std::vector<TPlanned> plan;
  for (const std::string* name : {&f.IconFile, &f.ReadmeFile, &f.LicenseFile, &f.SupportDllFile,
                                  useBackground ? &f.BackImageFile : nullptr}) {
    if (!name || name->empty()) continue;
    TPlanned file;
    file.Number = plan.size();
    file.Name = *name;
    try {
      file.Content = vantro::ReadCompressedBlock(reader, vantro::kSupportFileBlock);
    } catch (const vantro::Exception& error) {
      throw vantro::EPackageError("the support file " + Utf8FromWindows1252(*name) + ": " +
                                  error.what());
    }
    file.Relative = SafeName(*name, *name);
    plan.push_back(std::move(file));
  }
  const size_t supportCount = plan.size();
  vantro::TCatalog catalog;
  if (reader.BytesLeft() > 0) {
    try {
      catalog.Read(reader, supportCount, vantro::TInstallFolders());
    } catch (const vantro::Exception& error) {
      throw vantro::EPackageError(std::string("the catalog: ") + error.what());
    }
  }

  // 2. Where each file goes; nothing is written until every name has passed.
  std::map<size_t, std::string> places;
  for (const auto& component : catalog.Components) FirstPlaces(component->RootFolder, "", places);
  for (size_t n = supportCount; n < catalog.FileCount(); ++n) {
    TPlanned file;
    file.Number = n;
    file.Name = catalog.FileNames.at(n - supportCount);
    file.Stored = true;
    const auto place = places.find(n);
    const std::string name = SafeName(file.Name, file.Name);
    file.Relative =
        place == places.end() || place->second.empty() ? name : place->second + "/" + name;
    plan.push_back(std::move(file));
  }
  std::map<std::string, const TPlanned*> taken;  // Windows compares names without case
  for (const TPlanned& file : plan) {
    const auto [other, added] = taken.emplace(Lower(file.Relative), &file);
    if (!added)
      throw vantro::EPackageError("files " + std::to_string(other->second->Number) + " and " +
                                  std::to_string(file.Number) + " would both be " + file.Relative +
                                  "; nothing was extracted");
  }
  for (const TPlanned& file : plan) {
    const fs::path path = fs::path(target) / PathOf(file.Relative);
    std::error_code error;
    if (fs::exists(fs::symlink_status(path, error)) && (!force || fs::is_directory(path)))
      throw vantro::Exception(
          path.string() +
          (force ? ": a folder is in the way" : ": the file exists; give --force to replace it") +
          "; nothing was extracted");
  }

  // 3. Write each file, checking its size and CRC against the file table.
  std::vector<std::string> written;
  for (const TPlanned& file : plan) {
    const fs::path path = fs::path(target) / PathOf(file.Relative);
    const std::string shown = "file " + std::to_string(file.Number) + " (" + file.Relative + ")";
    try {
      fs::create_directories(path.parent_path());
      TPartFile out(path);
      uint32_t crc = 0;
      int64_t size = 0;
      if (!file.Stored) {
        out.Write(file.Content.data(), file.Content.size());
        crc = vantro::UpdateCrc32(file.Content);
        size = static_cast<int64_t>(file.Content.size());
      } else {
        reader.SeekPackage(catalog.FileOffsets[file.Number]);
        vantro::TSetupDataFileStream source(reader);
        source.Remaining = reader.ReadInt32();
        vantro::TDecompressionStream stream(source);
        std::string buffer(65536, '\0');
        for (int32_t got; (got = stream.Read(buffer.data(), 65536)) > 0;) {
          out.Write(buffer.data(), size_t(got));
          crc = vantro::UpdateCrc32(std::string_view(buffer.data(), size_t(got)), crc);
          size += got;
        }
      }
      if (file.Number < catalog.FileCount()) {
        if (size != int64_t(catalog.FileSizes[file.Number]))
          throw vantro::EPackageError("it has " + std::to_string(size) +
                                      " bytes, the file table says " +
                                      std::to_string(catalog.FileSizes[file.Number]));
        if (crc != catalog.FileCrcs[file.Number])
          throw vantro::EPackageError("its CRC does not match the file table's");
      }
      out.Commit();
    } catch (const vantro::Exception& error) {
      throw vantro::EPackageError(shown + ": " + error.what());
    } catch (const fs::filesystem_error& error) {
      throw vantro::Exception(shown + ": " + error.what());
    }
    written.push_back(file.Relative);
  }
  return written;
}

}  // namespace vantroit
