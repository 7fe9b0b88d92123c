#include "vantroit/writer/PackageExtract.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "model/Catalog.h"
#include "package/CatalogFolders.h"
#include "package/CrcUnit.h"
#include "package/HeaderBlocks.h"
#include "package/SettingsScript.h"
#include "package/unZLIB.h"
#include "shared/AnsiText.h"
#include "shared/Exceptions.h"
#include "vantroit/writer/SourceTree.h"
#include "vantroit/writer/Windows1252.h"

namespace vantroit {

namespace {

constexpr char kNothingExtracted[] = "; nothing was extracted";
constexpr char kPartSuffix[] = ".vantroit-part";  // a file while it is written
constexpr char kOldSuffix[] = ".vantroit-old";    // a replaced file until all are in place

[[noreturn]] void RefuseName(std::string_view name, const std::string& why) {
  throw vantro::EPackageError("the name \"" + Utf8FromWindows1252(name) + "\" " + why +
                              kNothingExtracted);
}

// Appends the levels of one stored name to a path below the target ('/' between levels,
// Windows-1252), or refuses the name.
void AppendLevels(std::string& path, std::string_view name, bool folder) {
  std::vector<std::string_view> levels;
  for (size_t start = 0;;) {
    const size_t end = std::min(name.find_first_of("\\/", start), name.size());
    levels.push_back(name.substr(start, end - start));
    if (end == name.size()) break;
    start = end + 1;
  }
  // A folder's trailing separator ("%APPFOLDER%\") names the folder itself.
  if (folder && levels.size() > 1 && levels.back().empty()) levels.pop_back();
  for (size_t i = 0; i < levels.size(); ++i) {
    const std::string_view level = levels[i];
    if (level.empty())
      RefuseName(name, levels.size() == 1 ? "is empty"
                       : i == 0           ? "begins at a root, outside the target folder"
                                          : "holds an empty level between two separators");
    if (level == "..") RefuseName(name, "would leave the target folder");
    if (level == ".") RefuseName(name, "holds the level \".\", which names no folder of its own");
    for (const char c : level) {
      if (c == ':')
        RefuseName(name, "names a drive or a stream (\":\"), outside the target folder");
      if (static_cast<unsigned char>(c) < 32) RefuseName(name, "holds a control character");
      if (std::string_view("<>\"|?*").find(c) != std::string_view::npos)
        RefuseName(name,
                   std::string("holds the character ") + c + ", which Windows forbids in names");
    }
    if (level.back() == '.' || level.back() == ' ')
      RefuseName(name, "has a level ending in a dot or a blank, which Windows drops");
    if (IsDeviceName(level))
      RefuseName(name, "has the level " + Utf8FromWindows1252(level) +
                           ", which Windows takes for a device");
    if (!path.empty()) path += '/';
    path += level;
  }
}

struct TPlanned {
  size_t Number = 0;     // file number
  std::string Relative;  // UTF-8, '/' between folders
  std::string Key;       // Relative as Windows compares names: Windows-1252, lower case
  std::string Content;   // support files: already read
  bool Stored = false;
  bool Replaces = false;  // a file is there, to be replaced (force)
};

// The folder path (Windows-1252) of each stored file's first file entry: components in order, a
// folder's own entries before its subfolders.
void FirstPlaces(const vantro::TComponentFolder& folder, const std::string& path,
                 std::map<size_t, std::string>& places) {
  if (!folder.Entries.empty())
    for (const vantro::TFolderEntry& entry : vantro::DecodeEntries(folder.Entries))
      if (entry.Kind == vantro::TEntryKind::File) places.emplace(entry.FileNumber, path);
  for (size_t i = 0; i < folder.Count(); ++i) {
    const vantro::TComponentFolder& sub = folder.Folder(i);
    std::string subPath = path;
    AppendLevels(subPath, sub.RawName, true);
    FirstPlaces(sub, subPath, places);
  }
}

// The folders above a relative path, outermost first ("a/b/c" gives "a", "a/b").
std::vector<std::string> FoldersAbove(const std::string& relative) {
  std::vector<std::string> folders;
  for (size_t slash = relative.find('/'); slash != std::string::npos;
       slash = relative.find('/', slash + 1))
    folders.push_back(relative.substr(0, slash));
  return folders;
}

// What one extraction has made in the target, and its undoing: the part files, the folders, the
// renames done so far.
class TExtraction {
 public:
  explicit TExtraction(TExtractTarget& target) : Target(target) {}
  TExtraction(const TExtraction&) = delete;
  TExtraction& operator=(const TExtraction&) = delete;
  ~TExtraction() {
    if (!Kept) Undo();
  }

  void MakeFolders(const std::string& relative) {
    if (!Started) {
      Started = true;
      RootMade = Target.MakeFolder("");
    }
    for (const std::string& folder : FoldersAbove(relative))
      if (!Made.count(folder) && Target.MakeFolder(folder)) {
        Made.insert(folder);
        Folders.push_back(folder);
      }
  }

  std::unique_ptr<TTargetFile> CreatePart(const std::string& relative) {
    MakeFolders(relative);
    std::unique_ptr<TTargetFile> file = Target.CreateNew(relative + kPartSuffix);
    Parts.push_back(relative + kPartSuffix);
    return file;
  }

  void Rename(const std::string& from, const std::string& to) {
    Target.Rename(from, to);
    Renames.emplace_back(from, to);
  }

  // From here on the files stay.
  void Keep() { Kept = true; }

  // Puts the target back as it was; returns what could not be undone ("" when all was).
  std::string Undo() {
    if (Kept) return {};
    Kept = true;
    std::string left;
    const auto attempt = [&left](const auto& step) {
      try {
        step();
      } catch (const std::exception& error) {
        left += std::string(left.empty() ? "" : "; ") + error.what();
      }
    };
    for (auto rename = Renames.rbegin(); rename != Renames.rend(); ++rename)
      attempt([&] { Target.Rename(rename->second, rename->first); });
    for (auto part = Parts.rbegin(); part != Parts.rend(); ++part)
      attempt([&] { Target.RemoveFile(*part); });
    for (auto folder = Folders.rbegin(); folder != Folders.rend(); ++folder)
      attempt([&] { Target.RemoveFolder(*folder); });
    if (RootMade) attempt([&] { Target.RemoveFolder(""); });
    return left;
  }

 private:
  TExtractTarget& Target;
  bool Started = false, RootMade = false, Kept = false;
  std::set<std::string> Made;
  std::vector<std::string> Folders;  // made, outermost first
  std::vector<std::string> Parts;
  std::vector<std::pair<std::string, std::string>> Renames;  // done, in order
};

[[noreturn]] void RefuseAt(const TExtractTarget& target, const std::string& relative,
                           const std::string& why) {
  throw vantro::Exception(target.Shown(relative) + ": " + why + kNothingExtracted);
}

// Refuses the extraction unless the target holds nothing in the way of the plan; notes the files
// that force replaces.
void CheckTarget(std::vector<TPlanned>& plan, TExtractTarget& target, bool force) {
  switch (target.EntryAt("")) {
    case TTargetEntry::Missing:
      return;
    case TTargetEntry::Folder:
      break;
    default:
      RefuseAt(target, "", "not a folder");
  }
  std::set<std::string> seen;
  for (TPlanned& file : plan) {
    for (const std::string& folder : FoldersAbove(file.Relative)) {
      if (!seen.insert(folder).second) continue;
      switch (target.EntryAt(folder)) {
        case TTargetEntry::Missing:
        case TTargetEntry::Folder:
          break;
        case TTargetEntry::Link:
          RefuseAt(target, folder, "a symbolic link is in the way of the folder");
        default:
          RefuseAt(target, folder, "a file is in the way of the folder");
      }
    }
    switch (target.EntryAt(file.Relative)) {
      case TTargetEntry::Missing:
        break;
      case TTargetEntry::File:
        if (!force) RefuseAt(target, file.Relative, "the file exists; give --force to replace it");
        file.Replaces = true;
        break;
      case TTargetEntry::Folder:
        RefuseAt(target, file.Relative, "a folder is in the way");
      case TTargetEntry::Link:
        RefuseAt(target, file.Relative, "a symbolic link is in the way");
      case TTargetEntry::Other:
        RefuseAt(target, file.Relative, "something that is no file is in the way");
    }
    for (const char* suffix : {kPartSuffix, kOldSuffix})
      if (target.EntryAt(file.Relative + suffix) != TTargetEntry::Missing)
        RefuseAt(target, file.Relative + suffix,
                 "in the way of the extraction, which writes there (left by an earlier one?); "
                 "remove it");
  }
}

// Writes one file to its part file, never beyond the size the file table gives, and checks it.
void WriteFile(const TPlanned& file, const vantro::TCatalog& catalog,
               vantro::TPackageReader& reader, TExtraction& extraction) {
  const bool listed = file.Number < catalog.FileCount();
  const int64_t declared = listed ? int64_t(catalog.FileSizes[file.Number]) : -1;
  const auto sizeError = [declared](int64_t size) {
    return vantro::EPackageError("it holds " + std::to_string(size) +
                                 " bytes, the file table says " + std::to_string(declared));
  };
  std::unique_ptr<TTargetFile> out = extraction.CreatePart(file.Relative);
  uint32_t crc = 0;
  if (!file.Stored) {
    if (listed && int64_t(file.Content.size()) != declared)
      throw sizeError(int64_t(file.Content.size()));
    out->Write(file.Content.data(), file.Content.size());
    crc = vantro::UpdateCrc32(file.Content);
  } else {
    reader.SeekPackage(catalog.FileOffsets[file.Number]);
    vantro::TSetupDataFileStream source(reader);
    source.Remaining = reader.ReadInt32();
    vantro::TDecompressionStream stream(source);
    std::string buffer(65536, '\0');
    int64_t size = 0;
    for (;;) {
      // Past the declared size one byte more tells a stream that goes on from one that ends.
      const int64_t left = declared - size;
      const int32_t want = left > 0 ? int32_t(std::min<int64_t>(left, 65536)) : 1;
      const int32_t got = stream.Read(buffer.data(), want);
      if (got <= 0) break;
      if (left <= 0)
        throw vantro::EPackageError("it holds more than the " + std::to_string(declared) +
                                    " bytes the file table says");
      out->Write(buffer.data(), size_t(got));
      crc = vantro::UpdateCrc32(std::string_view(buffer.data(), size_t(got)), crc);
      size += got;
    }
    if (size != declared) throw sizeError(size);
  }
  if (listed && crc != catalog.FileCrcs[file.Number])
    throw vantro::EPackageError("its CRC does not match the file table's");
  out->Close();
}

}  // namespace

std::string ExtractPath(const std::vector<std::string>& folders, std::string_view file) {
  std::string path;
  for (const std::string& folder : folders) AppendLevels(path, folder, true);
  AppendLevels(path, file, false);
  return Utf8FromWindows1252(path);
}

std::vector<std::string> ExtractPackage(const std::string& package, const std::string& target,
                                        vantro::TPackageFileSystem& files, bool force) {
  const std::unique_ptr<TExtractTarget> folder = OpenExtractTarget(target);
  return ExtractPackage(package, *folder, files, force);
}

std::vector<std::string> ExtractPackage(const std::string& package, TExtractTarget& target,
                                        vantro::TPackageFileSystem& files, bool force) {
  vantro::TPackageReader reader(files);
  reader.OpenPackage(package);
  const vantro::THeaderBlocks header = vantro::ReadHeaderBlocks(reader);
  vantro::TSettingsScript script(header.Script);
  const bool useBackground = header.UseBackground != 0;
  const vantro::TScriptFields f = vantro::ReadScriptFields(script, useBackground);

  // 1. The support files, read whole as the engine reads them, and the catalog after them.
  std::vector<TPlanned> plan;
  std::vector<std::string> paths;  // Windows-1252, in plan order
  for (const vantro::TSupportFileInfo& role : vantro::kSupportFiles) {
    if (!vantro::HoldsSupportFile(f, role, useBackground)) continue;
    const std::string* name = &(f.*role.ScriptField);
    TPlanned file;
    file.Number = plan.size();
    try {
      file.Content = vantro::ReadCompressedBlock(reader, vantro::kSupportFileBlock);
    } catch (const vantro::Exception& error) {
      throw vantro::EPackageError("the support file " + Utf8FromWindows1252(*name) + ": " +
                                  error.what());
    }
    paths.emplace_back();
    AppendLevels(paths.back(), *name, false);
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
    file.Stored = true;
    const auto place = places.find(n);
    paths.push_back(place == places.end() ? std::string() : place->second);
    AppendLevels(paths.back(), catalog.FileNames.at(n - supportCount), false);
    plan.push_back(std::move(file));
  }
  for (size_t i = 0; i < plan.size(); ++i) {
    plan[i].Relative = Utf8FromWindows1252(paths[i]);
    // Windows compares names without case.
    plan[i].Key = vantro::WesternAnsiRules().LowerCase(paths[i]);
  }
  std::map<std::string, const TPlanned*> taken, folders;
  for (const TPlanned& file : plan) {
    const auto [other, added] = taken.emplace(file.Key, &file);
    if (!added)
      throw vantro::EPackageError("files " + std::to_string(other->second->Number) + " and " +
                                  std::to_string(file.Number) + " would both be " + file.Relative +
                                  kNothingExtracted);
    for (const std::string& folder : FoldersAbove(file.Key)) folders.emplace(folder, &file);
  }
  for (const TPlanned& file : plan) {
    const auto folder = folders.find(file.Key);
    if (folder != folders.end())
      throw vantro::EPackageError("file " + std::to_string(file.Number) + " would be " +
                                  file.Relative + ", a folder of file " +
                                  std::to_string(folder->second->Number) + kNothingExtracted);
    for (const char* suffix : {kPartSuffix, kOldSuffix}) {
      const auto other = taken.find(file.Key + suffix);
      if (other != taken.end())
        throw vantro::EPackageError("file " + std::to_string(other->second->Number) + " would be " +
                                    other->second->Relative + ", the name file " +
                                    std::to_string(file.Number) + " is written under" +
                                    kNothingExtracted);
    }
  }
  CheckTarget(plan, target, force);

  // 3. Every file to its part file, checked against the file table; then all to their names, the
  // replaced ones set aside until every file is in place. Any failure undoes it all.
  TExtraction extraction(target);
  try {
    for (const TPlanned& file : plan) {
      try {
        WriteFile(file, catalog, reader, extraction);
      } catch (const vantro::Exception& error) {
        // The reader's own text for a volume that is not there names no file.
        const auto* io = dynamic_cast<const vantro::EInOutError*>(&error);
        const std::string why = io && io->Is(vantro::TInOutCode::FileNotFound) && !io->Path.empty()
                                    ? "its volume " + io->Path + " is missing"
                                    : std::string(error.what());
        throw vantro::EPackageError("file " + std::to_string(file.Number) + " (" + file.Relative +
                                    "): " + why);
      }
    }
    for (const TPlanned& file : plan)
      if (file.Replaces) extraction.Rename(file.Relative, file.Relative + kOldSuffix);
    for (const TPlanned& file : plan) extraction.Rename(file.Relative + kPartSuffix, file.Relative);
  } catch (...) {
    const std::string left = extraction.Undo();
    try {
      throw;
    } catch (const vantro::EPackageError& error) {
      if (left.empty()) throw vantro::EPackageError(error.what() + std::string(kNothingExtracted));
      throw vantro::EPackageError(error.what() + std::string("; undoing it failed: ") + left);
    } catch (const std::exception& error) {
      if (left.empty()) throw vantro::Exception(error.what() + std::string(kNothingExtracted));
      throw vantro::Exception(error.what() + std::string("; undoing it failed: ") + left);
    }
  }
  extraction.Keep();
  std::string left;
  for (const TPlanned& file : plan) {
    if (!file.Replaces) continue;
    try {
      target.RemoveFile(file.Relative + kOldSuffix);
    } catch (const vantro::Exception& error) {
      left += std::string(left.empty() ? "" : "; ") + error.what();
    }
  }
  if (!left.empty())
    throw vantro::Exception("every file was extracted, but a replaced file stays beside it: " +
                            left);
  std::vector<std::string> written;
  for (const TPlanned& file : plan) written.push_back(file.Relative);
  return written;
}

}  // namespace vantroit
