#include "vantroit/writer/CatalogProject.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "package/CrcUnit.h"
#include "package/PackageFormat.h"
#include "shared/AnsiText.h"
#include "vantroit/writer/Interrupt.h"
#include "vantroit/writer/PackageLimits.h"
#include "vantroit/writer/SourceTree.h"
#include "vantroit/writer/VersionResource.h"
#include "vantroit/writer/Windows1252.h"

namespace vantroit {

namespace {

using vantro::TFolderEntry;

std::string ReadFile(const std::string& path, const TProjectTable& table, std::string_view key) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  if (in) content << in.rdbuf();
  if (!in || in.bad()) table.Fail(key, "cannot read the file " + path);
  return content.str();
}

TFileMetadata MetadataOf(const std::string& path, std::string_view content) {
  TFileMetadata metadata;
  metadata.Date = DosFileDate(path);
  if (auto version = ReadVersionResource(content)) metadata.Version = *version;
  return metadata;
}

// The elements of an array of tables (or of values, given as the table's node).
struct TElement {
  TProjectTable Table;
  const toml::node* Node;
};

std::vector<TElement> Elements(const TProjectTable& table, std::string_view key) {
  std::vector<TElement> elements;
  const toml::node* node = table.Node(key);
  if (!node) return elements;
  const toml::array* array = node->as_array();
  if (!array) table.Fail(key, "must be an array");
  // Elements are named from the top, so that an error deep in a folder tree says which one.
  const std::string base =
      table.Path().empty() ? std::string(key) : table.Path() + "." + std::string(key);
  for (size_t i = 0; i < array->size(); ++i) {
    const toml::node& element = *array->get(i);
    const std::string name = base + "[" + std::to_string(i) + "]";
    elements.push_back({TProjectTable(table.File(), name, element.as_table()), &element});
  }
  return elements;
}

// Checks that an element is a table; Fail on the parent names the element.
const TProjectTable& TableElement(const TProjectTable& parent, std::string_view key,
                                  const TElement& element) {
  if (!element.Table.Raw()) parent.Fail(key, "every element must be a table");
  return element.Table;
}

class TCatalogLoader {
 public:
  TCatalogLoader(const TProjectTable& root, std::string folder, const TSupportFileList& support,
                 std::string defaultUninstaller)
      : Root(root),
        Folder(std::move(folder)),
        Support(support),
        DefaultUninstaller(std::move(defaultUninstaller)),
        SupportDll(!root.Table("support_files").StringUtf8("support_dll").empty()) {}

  TCatalogProject Load() {
    const TProjectTable catalog = Root.Table("catalog");
    catalog.AllowOnly({"uninstaller", "register_file_types"}, "[catalog]");
    LoadSupportRows();
    LoadStoredFiles();
    // The files of the source directories come before the uninstaller, which is the last file.
    for (const TElement& element : Elements(Root, "components"))
      if (element.Table.Raw())
        for (const TElement& folder : Elements(element.Table, "folders"))
          WalkSourceDirs(folder, true);
    LoadUninstaller(catalog);
    Result.Contents.RegisterFileTypes = catalog.Bool("register_file_types");
    LoadComponents();
    LoadRegistry();
    LoadFileTypes();
    LoadFinish();
    LoadLog();
    return std::move(Result);
  }

 private:
  std::string Resolve(const std::string& relative) const {
    return (std::filesystem::path(Folder) / relative).string();
  }

  // Numbers a new file of the package. A name that two different files bear can no longer be
  // used to name a file elsewhere in the project.
  uint16_t AddFileName(const TProjectTable& table, std::string_view key, const std::string& name) {
    // The file table is one text, a line each: a zero byte would end it, a line break split it.
    if (name.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
      table.Fail(key, "a file name holds a line break or a zero byte");
    // Numbers run from 0 to 65534: FFFF means no file.
    if (FileCount >= vantro::kMaxFiles)
      table.Fail(key, "a package holds at most " + std::to_string(vantro::kMaxFiles) + " files");
    const uint16_t number = static_cast<uint16_t>(FileCount++);
    if (!Numbers.emplace(name, number).second) Ambiguous.insert(name);
    return number;
  }

  static std::string Identity(const std::string& path) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path : canonical.string();
  }

  void LoadSupportRows() {
    for (size_t i = 0; i < Support.Names.size(); ++i) {
      const std::string content = ReadFile(Support.Paths[i], Root, "support_files");
      TSupportFileRow row;
      row.Metadata = MetadataOf(Support.Paths[i], content);
      row.Size = static_cast<uint32_t>(content.size());
      row.Crc = vantro::UpdateCrc32(content);
      Result.Contents.SupportFiles.push_back(row);
      Stored[{Support.Names[i], Identity(Support.Paths[i])}] =
          AddFileName(Root, "support_files", Support.Names[i]);
      Listed.insert(Support.Names[i]);
    }
  }

  // Adds a stored file, or finds it when the same file was added under the same name before.
  // An explicitly listed file (fromDirectory false) may not share its name with another listed
  // file.
  uint16_t AddStored(const TProjectTable& table, std::string_view key, const std::string& path,
                     std::string name, bool fromDirectory, bool reuse = true) {
    ThrowIfInterrupted();
    if (!std::filesystem::is_regular_file(path)) table.Fail(key, "no file " + path);
    if (name.empty()) {
      try {
        name = StoredName(std::filesystem::path(path).filename().string(), MaxStoredFileName);
      } catch (const vantro::EConvertError& error) {
        table.Fail(key, error.what());
      }
    }
    const std::string identity = Identity(path);
    if (reuse) {
      const auto same = Stored.find({name, identity});
      if (same != Stored.end()) return same->second;
    }
    if (!fromDirectory && Listed.count(name))
      table.Fail(key, "a second file named " + Utf8FromWindows1252(name));
    if (!fromDirectory) Listed.insert(name);
    const uint16_t number = AddFileName(table, key, name);
    Stored[{name, identity}] = number;
    // Only the date and version are needed here: the writer streams the file and measures it,
    // so only a program file (beginning "MZ") is read whole, for its version resource.
    std::string content;
    {
      std::ifstream in(path, std::ios::binary);
      char magic[2] = {};
      if (!in.read(magic, 2) || magic[0] != 'M' || magic[1] != 'Z')
        content.clear();
      else
        content = ReadFile(path, table, key);
    }
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) table.Fail(key, "cannot read the file " + path + " (" + error.message() + ")");
    if (const std::string fault = StoredSizeFault(static_cast<int64_t>(size)); !fault.empty())
      table.Fail(key, path + ": " + fault);
    Result.Contents.FileNames.push_back(name);
    Result.Contents.StoredFiles.push_back(MetadataOf(path, content));
    Result.StoredPaths.push_back(path);
    Result.StoredSizes.push_back(static_cast<int64_t>(size));
    return number;
  }

  void LoadStoredFiles() {
    for (const TElement& element : Elements(Root, "files")) {
      const TProjectTable& file = TableElement(Root, "files", element);
      file.AllowOnly({"source", "name"}, "[[files]]");
      const std::string source = file.StringUtf8("source");
      if (source.empty()) file.Fail("source", "the file must be given");
      std::string name = file.String("name");
      if (!name.empty()) {
        try {
          name = StoredName(file.StringUtf8("name"), MaxStoredFileName);
        } catch (const vantro::EConvertError& error) {
          file.Fail("name", error.what());
        }
      }
      AddStored(file, "source", Resolve(source), name, false);
    }
  }

  void LoadUninstaller(const TProjectTable& catalog) {
    const std::string uninstaller = catalog.StringUtf8("uninstaller");
    // Always a file of its own: the engine takes the last file for the uninstaller.
    if (!uninstaller.empty()) {
      AddStored(catalog, "uninstaller", Resolve(uninstaller), "", false, false);
    } else if (!DefaultUninstaller.empty()) {
      AddStored(catalog, "uninstaller", DefaultUninstaller, "UnVantro.exe", false, false);
    } else {
      catalog.Fail("uninstaller",
                   "the uninstaller must be given (no UnVantro.exe was found beside vantroit)");
    }
  }

  // Walks the source directories of a folder table and of its subfolders, numbering their files.
  void WalkSourceDirs(const TElement& element, bool topLevel) {
    const TProjectTable& table = element.Table;
    if (!table.Raw()) return;  // LoadFolder reports it
    // A misspelt key (sourcedir, say) is named before anything the walk finds.
    AllowFolderKeys(table, topLevel);
    if (table.Has("source_dir")) {
      const std::string source = table.StringUtf8("source_dir");
      if (source.empty()) table.Fail("source_dir", "must name a folder");
      const auto patterns = [&table](std::string_view key) {
        std::vector<TPathPattern> list;
        for (const TElement& pattern : Elements(table, key)) {
          if (!pattern.Node->is_string()) table.Fail(key, "must hold glob patterns (strings)");
          try {
            list.emplace_back(pattern.Node->as_string()->get());
          } catch (const vantro::EConvertError& error) {
            table.Fail(key, pattern.Node->as_string()->get() + ": " + error.what());
          }
        }
        return list;
      };
      const std::vector<TPathPattern> include = patterns("include");
      const std::vector<TPathPattern> exclude = patterns("exclude");
      Result.SourceDirs.emplace_back(Resolve(source), table.Where("source_dir"));
      TSourceFolder tree;
      std::vector<bool> matched;
      try {
        tree = WalkSourceDir(Resolve(source), include, exclude, vantro::kMaxFiles, &matched);
      } catch (const vantro::Exception& error) {
        table.Fail("source_dir", error.what());
      }
      // A pattern that matches nothing is mostly a typing mistake ("*.exe " with its blank).
      for (size_t i = 0; i < matched.size(); ++i) {
        if (matched[i]) continue;
        const bool isInclude = i < include.size();
        const char* key = isInclude ? "include" : "exclude";
        const toml::node* node =
            table.Node(key)->as_array()->get(isInclude ? i : i - include.size());
        const std::string pattern = node->as_string()->get();
        const bool blank = pattern.find_first_of(" \t") != std::string::npos;
        Result.Warnings.push_back(table.File() + ":" + std::to_string(node->source().begin.line) +
                                  ": " + table.Path() + "." + key + ": the pattern \"" + pattern +
                                  "\" matches no file of " + source +
                                  (blank ? " (it holds a blank)" : ""));
      }
      Walked[table.Raw()] = NumberTree(table, tree);
    } else if (table.Has("include") || table.Has("exclude")) {
      table.Fail(table.Has("include") ? "include" : "exclude", "needs a source_dir");
    }
    for (const TElement& sub : Elements(table, "folders")) WalkSourceDirs(sub, false);
  }

  TFolderDef NumberTree(const TProjectTable& table, const TSourceFolder& source) {
    TFolderDef folder;
    folder.Name = source.Name;
    for (const TSourceFile& file : source.Files) {
      TFolderEntry entry;
      entry.Kind = vantro::TEntryKind::File;
      entry.FileNumber = AddStored(table, "source_dir", file.Path, file.Name, true);
      const size_t index = entry.FileNumber - Support.Names.size();
      if (entry.FileNumber >= Support.Names.size() && Result.StoredSizes[index] != file.Size)
        table.Fail("source_dir", file.Path + ": the file changed its size while it was read");
      folder.Entries.push_back(entry);
    }
    for (const TSourceFolder& sub : source.Folders)
      folder.Folders.push_back(NumberTree(table, sub));
    return folder;
  }

  // A source directory's files go after the folder's listed files; its subfolders join listed
  // subfolders of the same name.
  static void MergeFolders(TFolderDef& folder, const TFolderDef& walked) {
    for (const TFolderDef& sub : walked.Folders) {
      const auto same = std::find_if(folder.Folders.begin(), folder.Folders.end(),
                                     [&sub](const TFolderDef& f) { return f.Name == sub.Name; });
      if (same == folder.Folders.end()) {
        folder.Folders.push_back(sub);
      } else {
        same->Entries.insert(same->Entries.end(), sub.Entries.begin(), sub.Entries.end());
        MergeFolders(*same, sub);
      }
    }
  }

  uint16_t Number(const TProjectTable& table, std::string_view key, const std::string& name) const {
    const auto found = Numbers.find(name);
    if (found == Numbers.end()) table.Fail(key, "no file named " + Utf8FromWindows1252(name));
    if (Ambiguous.count(name))
      table.Fail(key, "several files are named " + Utf8FromWindows1252(name) +
                          "; list the one meant in [[files]] under a name of its own");
    return found->second;
  }

  uint16_t FileNumber(const TProjectTable& table, std::string_view key) const {
    return Number(table, key, table.String(key));
  }

  uint16_t OptionalFileNumber(const TProjectTable& table, std::string_view key) const {
    return table.Has(key) && !table.String(key).empty() ? FileNumber(table, key) : vantro::kNoFile;
  }

  static void AllowFolderKeys(const TProjectTable& table, bool topLevel) {
    table.AllowOnly({topLevel ? "path" : "name", "files", "shortcuts", "urls", "folders",
                     "source_dir", "include", "exclude"},
                    "Folder tables");
  }

  TFolderDef LoadFolder(const TProjectTable& table, bool topLevel) {
    AllowFolderKeys(table, topLevel);
    TFolderDef folder;
    const char* nameKey = topLevel ? "path" : "name";
    folder.Name = table.String(nameKey);
    if (topLevel) CheckPlaceholder(table, nameKey, folder.Name, SupportDll);
    if (folder.Name.size() > vantro::kMaxFolderName)
      table.Fail(nameKey,
                 "a folder name has at most " + std::to_string(vantro::kMaxFolderName) + " bytes");
    CheckFolderName(table, nameKey, folder.Name, topLevel);
    for (const TElement& element : Elements(table, "files")) {
      TFolderEntry entry;
      entry.Kind = vantro::TEntryKind::File;
      if (element.Node->is_string()) {
        const std::string& name = element.Node->as_string()->get();
        try {
          entry.FileNumber = Number(table, "files", Windows1252FromUtf8(name));
        } catch (const vantro::EConvertError& error) {
          table.Fail("files", name + ": " + error.what());
        }
      } else {
        const TProjectTable& file = TableElement(table, "files", element);
        file.AllowOnly({"name", "overwrite", "self_register"}, "File entries");
        entry.FileNumber = FileNumber(file, "name");
        entry.Overwrite =
            static_cast<uint8_t>(file.Integer("overwrite", 0, 0, vantro::kFileEntryOverwrite));
        entry.SelfRegister = file.Bool("self_register");
      }
      folder.Entries.push_back(entry);
    }
    const auto walked = Walked.find(table.Raw());
    if (walked != Walked.end())
      folder.Entries.insert(folder.Entries.end(), walked->second.Entries.begin(),
                            walked->second.Entries.end());
    for (const TElement& element : Elements(table, "shortcuts")) {
      const TProjectTable& shortcut = TableElement(table, "shortcuts", element);
      shortcut.AllowOnly({"target", "name", "description", "arguments", "icon_file", "icon_index"},
                         "Shortcuts");
      TFolderEntry entry;
      entry.Kind = vantro::TEntryKind::Shortcut;
      entry.Target = FileNumber(shortcut, "target");
      entry.LinkName = ShortText(shortcut, "name");
      if (!entry.LinkName.empty()) CheckName(shortcut, "name", entry.LinkName);
      entry.Description = ShortText(shortcut, "description");
      entry.Arguments = ShortText(shortcut, "arguments");
      entry.IconFile = OptionalFileNumber(shortcut, "icon_file");
      entry.IconIndex =
          static_cast<uint8_t>(shortcut.Integer("icon_index", 0, 0, vantro::kIconIndexMask));
      folder.Entries.push_back(entry);
    }
    for (const TElement& element : Elements(table, "urls")) {
      const TProjectTable& url = TableElement(table, "urls", element);
      url.AllowOnly({"url", "name", "icon_file", "icon_index"}, "Internet shortcuts");
      TFolderEntry entry;
      entry.Kind = vantro::TEntryKind::Url;
      entry.URL = ShortText(url, "url");
      entry.Name = ShortText(url, "name");
      if (entry.URL.empty() || entry.Name.empty())
        url.Fail(entry.URL.empty() ? "url" : "name", "must not be empty");
      CheckName(url, "name", entry.Name);
      entry.IconFile = OptionalFileNumber(url, "icon_file");
      entry.IconIndex =
          static_cast<uint8_t>(url.Integer("icon_index", 0, 0, vantro::kIconIndexMask));
      folder.Entries.push_back(entry);
    }
    for (const TElement& element : Elements(table, "folders"))
      folder.Folders.push_back(LoadFolder(TableElement(table, "folders", element), false));
    if (walked != Walked.end()) MergeFolders(folder, walked->second);
    return folder;
  }

  // A name the project gives to a file it creates follows the rules of names taken from disk:
  // the engine joins it to its folder as it is, so ".." or a device would lead elsewhere.
  static void CheckName(const TProjectTable& table, std::string_view key, const std::string& name) {
    if (const std::string fault = NameFault(name, MaxStoredFileName); !fault.empty())
      table.Fail(key, "\"" + Utf8FromWindows1252(name) + "\": " + fault);
  }

  // Every folder name of a path ("\" between them); a top-level path may begin with a
  // placeholder or a drive. "" is the folder itself.
  static void CheckFolderName(const TProjectTable& table, std::string_view key,
                              const std::string& path, bool topLevel) {
    if (path.empty()) return;
    size_t start = 0;
    for (bool first = true; start <= path.size(); first = false) {
      const size_t end = std::min(path.find('\\', start), path.size());
      const std::string part = path.substr(start, end - start);
      start = end + 1;
      // A "\" at the end ("%APPFOLDER%\Sub\") names the same folder.
      if (part.empty() && end == path.size() && !first) break;
      const bool placeholder = part.size() >= 2 && part.front() == '%' && part.back() == '%';
      const bool drive =
          part.size() == 2 && part[1] == ':' && std::isalpha(static_cast<unsigned char>(part[0]));
      if (first && topLevel && (placeholder || drive)) continue;
      std::string fault = part.empty()
                              ? "an empty folder name (two \\ together, or one at the start)"
                              : NameFault(part, MaxFolderName);
      if (fault.empty()) continue;
      if (!part.empty() && part != path) fault = "\"" + Utf8FromWindows1252(part) + "\" " + fault;
      table.Fail(key, "\"" + Utf8FromWindows1252(path) + "\": " + fault);
    }
  }

  // The name an entry takes in its folder, as the installation creates it.
  std::string EntryName(const TFolderEntry& entry) const {
    const auto fileName = [this](uint16_t number) {
      return number < Support.Names.size()
                 ? Support.Names[number]
                 : Result.Contents.FileNames[number - Support.Names.size()];
    };
    switch (entry.Kind) {
      case vantro::TEntryKind::File:
        return fileName(entry.FileNumber);
      case vantro::TEntryKind::Shortcut: {
        if (!entry.LinkName.empty()) return entry.LinkName + ".lnk";
        const std::string target = fileName(entry.Target);
        return target.substr(0, target.rfind('.')) + ".lnk";
      }
      case vantro::TEntryKind::Url:
        return entry.Name + ".url";
    }
    return {};
  }

  // Windows keeps one of two names that differ only in letter case in one folder, so the other
  // file's bytes would be installed under it. Every component's folders count: they meet on disk.
  void CheckLetterCase(const TProjectTable& table, const TFolderDef& folder,
                       const std::string& path) {
    const auto check = [&](const std::string& in, const std::string& name) {
      const std::string key = vantro::AnsiUpperCase(in) + '\\' + vantro::AnsiUpperCase(name);
      const auto [seen, added] = Spellings.emplace(key, name);
      if (!added && seen->second != name)
        table.Fail("", "\"" + Utf8FromWindows1252(seen->second) + "\" and \"" +
                           Utf8FromWindows1252(name) + "\" in " + Utf8FromWindows1252(in) +
                           " differ only in letter case; Windows keeps one of them");
    };
    for (const TFolderEntry& entry : folder.Entries) check(path, EntryName(entry));
    for (const TFolderDef& sub : folder.Folders) {
      // A nested name ("Docs\Deep") is one folder in another.
      std::string inner = path;
      for (size_t start = 0; start < sub.Name.size();) {
        const size_t end = std::min(sub.Name.find('\\', start), sub.Name.size());
        const std::string part = sub.Name.substr(start, end - start);
        check(inner, part);
        inner += "\\" + part;
        start = end + 1;
      }
      CheckLetterCase(table, sub, inner);
    }
  }

  static std::string ShortText(const TProjectTable& table, std::string_view key) {
    std::string text = table.String(key);
    if (text.size() > vantro::kMaxShortText)
      table.Fail(key, "at most " + std::to_string(vantro::kMaxShortText) + " bytes");
    return text;
  }

  void LoadComponents() {
    const std::vector<TElement> elements = Elements(Root, "components");
    if (elements.size() > vantro::kMaxComponents)
      Root.Fail("components", "a package holds at most " + std::to_string(vantro::kMaxComponents) +
                                  " components");
    std::map<std::string, uint8_t> numbers;
    for (const TElement& element : elements) {
      const TProjectTable& table = TableElement(Root, "components", element);
      numbers.emplace(table.String("name"), static_cast<uint8_t>(numbers.size()));
    }
    for (const TElement& element : elements) {
      const TProjectTable& table = element.Table;
      table.AllowOnly({"name", "description", "selected", "optional", "depends", "folders"},
                      "[[components]]");
      TComponentDef component;
      component.Name = ShortText(table, "name");
      component.Description = table.String("description");
      component.Selected = table.Bool("selected", true);
      component.Optional = table.Bool("optional");
      for (const TElement& dependency : Elements(table, "depends")) {
        if (!dependency.Node->is_string()) table.Fail("depends", "must name components");
        const std::string name = Windows1252FromUtf8(dependency.Node->as_string()->get());
        const auto found = numbers.find(name);
        if (found == numbers.end())
          table.Fail("depends", "no component named " + dependency.Node->as_string()->get());
        component.Dependencies.push_back(found->second);
      }
      TFolderDef root;
      for (const TElement& folder : Elements(table, "folders")) {
        const TProjectTable& folderTable = TableElement(table, "folders", folder);
        root.Folders.push_back(LoadFolder(folderTable, true));
        CheckLetterCase(folderTable, root.Folders.back(), root.Folders.back().Name);
      }
      Result.Contents.Components.push_back(std::move(component));
      Result.Contents.Folders.push_back(std::move(root));
    }
  }

  // Each [[registry]] table becomes one root record: its subkeys, its values and, when asked,
  // the record of the whole key; the registry data's codec writes the bytes.
  void LoadRegistry() {
    using TKind = vantro::TRegistryOperation::TKind;
    vantro::TRegistryData data;
    const auto addKey = [&data](size_t parent, std::string name) {
      vantro::TRegistryData::TKey& key = data.Keys.emplace_back();
      key.Parent = parent;
      key.Name = std::move(name);
      return data.Keys.size() - 1;
    };
    const auto addOperation = [&data](TKind kind, size_t key) -> vantro::TRegistryOperation& {
      vantro::TRegistryOperation& operation = data.Operations.emplace_back();
      operation.Kind = kind;
      operation.Key = key;
      return operation;
    };
    for (const TElement& element : Elements(Root, "registry")) {
      const TProjectTable& table = TableElement(Root, "registry", element);
      table.AllowOnly({"root", "key", "record_key", "values"}, "[[registry]]");
      const std::string root = table.String("root");
      if (root != "HKEY_CURRENT_USER" && root != "HKEY_LOCAL_MACHINE")
        table.Fail("root", "must be HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE");
      size_t key = addKey(vantro::TRegistryData::TKey::NoParent, root);
      size_t depth = 0;
      const std::string path = table.String("key");
      size_t start = 0;
      while (start <= path.size() && !path.empty()) {
        const size_t end = std::min(path.find('\\', start), path.size());
        const std::string subkey = path.substr(start, end - start);
        if (subkey.empty()) table.Fail("key", "a subkey name is empty");
        // The registry refuses longer names; the engine would write nothing under the key.
        if (subkey.size() > vantro::kMaxRegistryKeyName)
          table.Fail("key", "a subkey name has at most " +
                                std::to_string(vantro::kMaxRegistryKeyName) + " bytes");
        if (depth == vantro::kMaxRegistryDepth)
          table.Fail("key", "keys nest at most " + std::to_string(vantro::kMaxRegistryDepth) +
                                " levels deep");
        key = addKey(key, TextRun(table, "key", subkey));
        addOperation(TKind::OpenKey, key);
        ++depth;
        start = end + 1;
      }
      for (const TElement& valueElement : Elements(table, "values")) {
        const TProjectTable& value = TableElement(table, "values", valueElement);
        value.AllowOnly({"name", "string", "dword"}, "Registry values");
        data.ValueNames.push_back(TextRun(value, "name", value.String("name")));
        if (value.Has("string") && value.Has("dword")) value.Fail("dword", "give string or dword");
        const TKind kind = value.Has("string")  ? TKind::StringValue
                           : value.Has("dword") ? TKind::DwordValue
                                                : TKind::RecordValue;
        vantro::TRegistryOperation& operation = addOperation(kind, key);
        operation.ValueName = data.ValueNames.size() - 1;
        if (kind == TKind::StringValue)
          operation.Text = TextRun(value, "string", value.String("string"));
        if (kind == TKind::DwordValue)
          operation.Number =
              static_cast<uint32_t>(value.Integer("dword", 0, INT32_MIN, UINT32_MAX));
      }
      if (table.Bool("record_key")) addOperation(TKind::RecordKey, key);
    }
    Result.Contents.RegistryData = vantro::EncodeRegistryData(data);
  }

  // A text run holds only the bytes 32 to 254: anything else would end it.
  static std::string TextRun(const TProjectTable& table, std::string_view key,
                             const std::string& text) {
    for (const char c : text)
      if (static_cast<uint8_t>(c) < vantro::kTextRunFirst ||
          static_cast<uint8_t>(c) == static_cast<uint8_t>(vantro::TRegistryCode::EndKey))
        table.Fail(key, "holds a control character or the character 255");
    return text;
  }

  void LoadFileTypes() {
    for (const TElement& element : Elements(Root, "file_types")) {
      const TProjectTable& table = TableElement(Root, "file_types", element);
      table.AllowOnly({"extension", "description", "icon_file", "icon_index", "actions"},
                      "[[file_types]]");
      TFileTypeDef type;
      type.Extension = table.String("extension");
      if (type.Extension.size() < 2 || type.Extension[0] != '.')
        table.Fail("extension", "must begin with its dot");
      type.Description = table.String("description");
      type.IconFile = OptionalFileNumber(table, "icon_file");
      type.IconIndex = static_cast<uint8_t>(table.Integer("icon_index", 0, 0, 255));
      for (const TElement& actionElement : Elements(table, "actions")) {
        const TProjectTable& action = TableElement(table, "actions", actionElement);
        action.AllowOnly({"verb", "program", "arguments"}, "Actions");
        TFileTypeActionDef catalogDef;
        catalogDef.Verb = action.String("verb");
        if (catalogDef.Verb.empty()) action.Fail("verb", "must not be empty");
        catalogDef.Program = OptionalFileNumber(action, "program");
        catalogDef.Arguments = action.String("arguments");
        type.Actions.push_back(std::move(catalogDef));
      }
      Result.Contents.FileTypes.push_back(std::move(type));
    }
  }

  void LoadFinish() {
    const TProjectTable finish = Root.Table("finish");
    finish.AllowOnly({"restart", "open_menu_folder", "keep_page", "run", "run_params"}, "[finish]");
    uint8_t flags = 0;
    if (finish.Bool("restart")) flags |= vantro::cfRestart;
    if (finish.Bool("open_menu_folder")) flags |= vantro::cfOpenMenuFolder;
    if (finish.Bool("keep_page")) flags |= vantro::cfKeepPage;
    if (!finish.String("run").empty()) {
      flags |= vantro::cfRunFile;
      Result.Contents.RunFile = FileNumber(finish, "run");
      Result.Contents.RunParams = finish.String("run_params");
    } else if (finish.Has("run_params")) {
      finish.Fail("run_params", "needs a program to run");
    }
    Result.Contents.CompletionFlags = flags;
  }

  void LoadLog() {
    const TProjectTable log = Root.Table("log");
    log.AllowOnly({"command", "command_params", "uninstall_shortcut"}, "[log]");
    if (!log.String("command").empty()) {
      Result.Contents.LogCommandFile = FileNumber(log, "command");
      // The first file's number means "no command" in the package.
      if (Result.Contents.LogCommandFile == vantro::kNoLogCommand)
        log.Fail("command", "the package's first file cannot be the log command");
      Result.Contents.LogCommandParams = log.String("command_params");
    } else if (log.Has("command_params")) {
      log.Fail("command_params", "needs a command");
    }
    Result.Contents.UninstallShortcut = log.Bool("uninstall_shortcut") ? 1 : 0;
  }

  const TProjectTable& Root;
  std::string Folder;
  const TSupportFileList& Support;
  std::string DefaultUninstaller;
  bool SupportDll;                          // the DLL may add placeholders of its own
  std::map<std::string, uint16_t> Numbers;  // by package name, the first file of each name
  std::set<std::string> Ambiguous;          // names that several different files bear
  std::set<std::string> Listed;             // names of the files listed explicitly
  std::map<std::pair<std::string, std::string>, uint16_t> Stored;  // by name and real path
  std::map<const toml::table*, TFolderDef> Walked;  // the source directories' trees, numbered
  // By destination folder and name, both in upper case: the first spelling of each name.
  std::map<std::string, std::string> Spellings;
  size_t FileCount = 0;
  TCatalogProject Result;
};

}  // namespace

uint32_t DosFileDate(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return 0;
  const std::time_t time = status.st_mtime;
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &time);
#else
  localtime_r(&time, &local);
#endif
  // DOS dates run from 1980 to 2107, times in steps of two seconds.
  const int year = std::min(std::max(local.tm_year + 1900, 1980), 2107);
  const uint32_t date =
      uint32_t(year - 1980) << 9 | uint32_t(local.tm_mon + 1) << 5 | uint32_t(local.tm_mday);
  const uint32_t timeOfDay =
      uint32_t(local.tm_hour) << 11 | uint32_t(local.tm_min) << 5 | uint32_t(local.tm_sec / 2);
  return date << 16 | timeOfDay;
}

std::optional<TCatalogProject> LoadCatalogProject(const TProjectTable& root,
                                                  const std::string& projectFolder,
                                                  const TSupportFileList& supportFiles,
                                                  const std::string& defaultUninstaller) {
  if (!root.Has("catalog")) {
    for (const char* key : {"files", "components", "registry", "file_types", "finish", "log"})
      if (root.Has(key))
        root.Fail(key, "catalog tables need a [catalog] table with the uninstaller");
    return std::nullopt;
  }
  return TCatalogLoader(root, projectFolder, supportFiles, defaultUninstaller).Load();
}

void ApplyCatalog(const TCatalogProject& catalog, TPackageWriter& writer) {
  AddCatalog(writer, catalog.Contents);
  for (size_t i = 0; i < catalog.StoredPaths.size(); ++i)
    writer.AddStoredFileFromPath(catalog.StoredPaths[i], catalog.StoredSizes[i]);
}

}  // namespace vantroit
