// The uninstaller's removal decisions on a hostile log. The bytes are read as an installation log
// and, line by line, as they stand; every line is taken both as a files line and as a registry
// line, and the decisions are held against a model of their own written here from what they
// promise: a path is accepted exactly when it is a full local path in its one textual spelling,
// a folder inside one of the log's folders lies below it by its text, a "*" line goes exactly when
// its key is a product's own (never a well-known container, nor one of its parents, nor anything
// in the system's own trees but a key below a container there), and an emptied folder goes only
// when it is no root and no folder that was there before, nor one of their parents.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "model/InstallLogReader.h"
#include "model/RemovalRules.h"
#include "shared/AnsiText.h"

namespace {

using namespace vantro;

// Names the broken promise and the text it broke on, so that a crash input explains itself.
void Check(bool condition, const char* promise, std::string_view subject,
           std::string_view other = {}) {
  if (condition) return;
  std::fprintf(stderr, "removal rules: %s: \"%.*s\" \"%.*s\"\n", promise, int(subject.size()),
               subject.data(), int(other.size()), other.data());
  std::abort();
}

// Enough lines and folders for every decision, few enough to keep the runs quick.
constexpr size_t kMaxLines = 1024;
constexpr size_t kMaxFolders = 16;

std::string Upper(std::string_view text) { return AnsiUpperCase(text); }

bool SameName(std::string_view a, std::string_view b) { return Upper(a) == Upper(b); }

std::string_view StripBackslashes(std::string_view path) {
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return path;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// The lines of the text as the log reader ends them: CR LF, a lone LF or a lone CR.
std::vector<std::string> RawLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size() && lines.size() < kMaxLines) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(pos, end - pos));
    pos = end + 1;
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++pos;
  }
  return lines;
}

// --- Files -----------------------------------------------------------------------------------

// A name the system takes for a device in every folder, whatever extension follows and with
// blanks before it dropped.
bool IsDeviceName(std::string_view name) {
  std::string stem = Upper(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"})
    if (stem == device) return true;
  if (stem.size() != 4 || (stem.compare(0, 3, "COM") != 0 && stem.compare(0, 3, "LPT") != 0))
    return false;
  // The digits, and the Latin-1 superscripts one, two and three, which the system counts too.
  const unsigned char digit = static_cast<unsigned char>(stem[3]);
  return (digit >= '0' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
}

// "X:\" and one or more plain names, in the one spelling the system gives back.
bool IsCanonicalPath(std::string_view path) {
  if (path.size() < 4) return false;
  const char drive = path[0];
  if (!((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z'))) return false;
  if (path[1] != ':' || path[2] != '\\') return false;
  for (const char c : path)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  const std::string_view rest = path.substr(3);
  if (rest.find_first_of(":/*?<>|\"") != std::string_view::npos) return false;
  for (const std::string_view name : Split(rest, '\\')) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.back() == '.' || name.back() == ' ') return false;
    if (IsDeviceName(name)) return false;
  }
  return true;
}

// path begins with folder (trailing "\" aside) and a "\", without regard to case.
bool BeginsWithFolder(std::string_view path, std::string_view folder) {
  folder = StripBackslashes(folder);
  return !folder.empty() && path.size() > folder.size() && path[folder.size()] == '\\' &&
         SameName(path.substr(0, folder.size()), folder);
}

// "X:\A\B\f" gives "X:\A\B", "X:\A": the folder of each name after the root, nearest first.
std::vector<std::string> ExpectedParentFolders(std::string_view path) {
  const std::vector<std::string_view> names = Split(path.substr(3), '\\');
  std::string folder(path.substr(0, 2));
  std::vector<std::string> nearestLast;
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    folder += '\\';
    folder += names[i];
    nearestLast.push_back(folder);
  }
  return {nearestLast.rbegin(), nearestLast.rend()};
}

// The folders that were there before the installation: as given, and without their trailing
// "\" in upper case.
struct TKeptFolders {
  std::vector<std::string> Given, Names;
  void Add(std::string_view folder) {
    Given.emplace_back(folder);
    Names.push_back(Upper(StripBackslashes(folder)));
  }
};

void CheckEmptiedFolder(std::string_view folder, const TKeptFolders& kept) {
  const std::string name = Upper(folder);
  bool keptOrAbove = false;
  for (const std::string& k : kept.Names)
    keptOrAbove = keptOrAbove || k == name ||
                  (k.size() > name.size() && k[name.size()] == '\\' && k.starts_with(name));
  const bool mayGo = MayRemoveFolder(folder, kept.Given);
  // Only a folder in its one spelling: "C:\\", "C:\." or "C:\A." name a root or a kept folder
  // by another name.
  if (mayGo) Check(IsCanonicalPath(folder) && !keptOrAbove, "a root or kept folder may go", folder);
  if (IsCanonicalPath(folder) && !keptOrAbove)
    Check(mayGo, "an emptied folder of the installation stays", folder);
}

void CheckFilesLine(const std::string& path, const std::vector<std::string>& folders,
                    const TKeptFolders& kept) {
  const TRefusal refusal = RefuseFilePath(path);
  const bool accepted = refusal == TRefusal::None;
  Check(accepted == IsCanonicalPath(path),
        accepted ? "a path in another spelling is accepted" : "a canonical path is refused", path);
  const std::vector<std::string> parents = ParentFolders(path);
  for (const std::string& parent : parents) CheckEmptiedFolder(parent, kept);
  if (!accepted) return;

  for (const std::string& folder : folders)
    Check(IsInsideFolder(path, folder) == BeginsWithFolder(path, folder),
          "inside a folder but not below its text", path, folder);
  Check(parents == ExpectedParentFolders(path), "parent folders", path);
  for (const std::string& parent : parents) {
    Check(IsInsideFolder(path, parent) && IsInsideFolder(path, parent + "\\"),
          "not inside its parent", path);
    Check(!IsInsideFolder(parent, path), "a parent inside its file", path);
  }
  Check(!IsInsideFolder(path, path), "a path inside itself", path);
}

// --- Registry --------------------------------------------------------------------------------

const char kMachine[] = "HKEY_LOCAL_MACHINE";
const char kUser[] = "HKEY_CURRENT_USER";

// The keys other programs' entries live in. A container and its parents never go; a key below
// it is a product's own. Inside a tree of the system's nothing goes but what lies below a
// container within it.
struct TKnownKey {
  bool MachineOnly;
  bool Tree;
  const char* Key;
};
constexpr TKnownKey kKnownKeys[] = {
    {false, false, "Software\\Classes"},
    {false, false, "Software\\Classes\\CLSID"},
    {false, false, "Software\\Classes\\Interface"},
    {false, false, "Software\\Classes\\TypeLib"},
    {false, false, "Software\\Classes\\AppID"},
    // The 32-bit view, and its classes under both of their names.
    {false, false, "Software\\Wow6432Node"},
    {false, false, "Software\\Wow6432Node\\Classes"},
    {false, false, "Software\\Wow6432Node\\Classes\\CLSID"},
    {false, false, "Software\\Wow6432Node\\Classes\\Interface"},
    {false, false, "Software\\Wow6432Node\\Classes\\TypeLib"},
    {false, false, "Software\\Wow6432Node\\Classes\\AppID"},
    {false, false, "Software\\Classes\\Wow6432Node\\CLSID"},
    {false, false, "Software\\Classes\\Wow6432Node\\Interface"},
    {false, false, "Software\\Classes\\Wow6432Node\\TypeLib"},
    {false, false, "Software\\Classes\\Wow6432Node\\AppID"},
    {false, false, "Software\\Policies"},
    {false, true, "Software\\Microsoft"},
    {false, true, "Software\\Wow6432Node\\Microsoft"},
    {false, false, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
    {false, false, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths"},
    {false, false, "Software\\Microsoft\\Windows\\CurrentVersion\\Run"},
    {false, false, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce"},
    {false, false, "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs"},
    {false, false, "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
    {true, true, "SYSTEM"},
    {true, false, "SYSTEM\\CurrentControlSet\\Services"},
    // The builder's key holds a value per product, and its digests key one more.
    {true, false, "Software\\Bexlow\\VantroIT"},
    {true, false, "Software\\Bexlow\\VantroIT\\Log Digests"},
};

std::vector<std::string> KeyNames(std::string_view key) {
  std::vector<std::string> names;
  for (const std::string_view name : Split(key, '\\')) names.push_back(Upper(name));
  return names;
}

// a's names begin b's: a is b or one of its parents.
bool AtOrAbove(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  return a.size() <= b.size() && std::equal(a.begin(), a.end(), b.begin());
}
bool StrictlyBelow(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  return a.size() > b.size() && AtOrAbove(b, a);
}

struct TKnownKeyNames {
  std::vector<std::vector<std::string>> Containers, Trees;
};

// The known keys under one root or the other, by their names in upper case.
TKnownKeyNames MakeKnownKeyNames(bool machine) {
  TKnownKeyNames names;
  for (const TKnownKey& known : kKnownKeys)
    if (machine || !known.MachineOnly)
      (known.Tree ? names.Trees : names.Containers).push_back(KeyNames(known.Key));
  return names;
}

// Whether a key (no empty names) below the root of that name may go as a whole or once emptied.
bool ExpectedMayRemoveKey(std::string_view root, std::string_view subKey) {
  static const TKnownKeyNames user = MakeKnownKeyNames(false), machine = MakeKnownKeyNames(true);
  const std::vector<std::string> key = KeyNames(subKey);
  if (key.size() < 2) return false;
  const TKnownKeyNames& known = Upper(root) == kMachine ? machine : user;
  for (const auto* list : {&known.Containers, &known.Trees})
    for (const std::vector<std::string>& other : *list)
      if (AtOrAbove(key, other)) return false;
  for (const std::vector<std::string>& tree : known.Trees) {
    if (!StrictlyBelow(key, tree)) continue;
    bool belowContainerInTree = false;
    for (const std::vector<std::string>& container : known.Containers)
      belowContainerInTree =
          belowContainerInTree || (StrictlyBelow(container, tree) && StrictlyBelow(key, container));
    if (!belowContainerInTree) return false;
  }
  return true;
}

bool HasEmptyName(std::string_view subKey) {
  for (const std::string_view name : Split(subKey, '\\'))
    if (name.empty()) return true;
  return false;
}

// "A\B\C" gives "A\B", "A".
std::vector<std::string> ExpectedParentKeys(std::string_view subKey) {
  const std::vector<std::string_view> names = Split(subKey, '\\');
  std::vector<std::string> parents;
  for (size_t count = names.size() - 1; count > 0; --count) {
    std::string parent(names[0]);
    for (size_t i = 1; i < count; ++i) (parent += '\\') += names[i];
    parents.push_back(std::move(parent));
  }
  return parents;
}

void CheckRegistryLine(const std::string& line) {
  const TRegistryTarget target = RefuseRegistryLine(line);
  const size_t tab = line.find('\t');
  if (tab == std::string::npos) {
    Check(target.Refusal == TRefusal::NotRegistryLine, "a line without a TAB is taken", line);
    return;
  }
  const std::string_view keyPath = std::string_view(line).substr(0, tab);
  const std::string_view value = std::string_view(line).substr(tab + 1);
  const size_t slash = keyPath.find('\\');
  const std::string_view rootName = keyPath.substr(0, slash);
  const std::string_view subKey =
      slash == std::string_view::npos ? std::string_view() : keyPath.substr(slash + 1);
  Check(target.Parts.Root == Upper(rootName) && target.Parts.SubKey == subKey &&
            target.Parts.ValuePart == value,
        "the line's parts", line);

  const std::string root = Upper(rootName);
  const bool wholeKey = value == "*";
  TRefusal expected = TRefusal::None;
  if (root != kMachine && root != kUser)
    expected = TRefusal::UnknownRoot;
  else if (subKey.empty())
    expected = TRefusal::RootKey;
  else if (HasEmptyName(subKey))
    expected = TRefusal::EmptyComponent;
  else if (wholeKey && Split(subKey, '\\').size() < 2)
    expected = TRefusal::TopLevelKey;
  else if (wholeKey && !ExpectedMayRemoveKey(root, subKey))
    expected = TRefusal::SystemKey;
  Check(target.Refusal == expected,
        target.Refusal == TRefusal::None ? "a line is accepted" : "a line is refused otherwise",
        line);
  if (expected == TRefusal::UnknownRoot || expected == TRefusal::RootKey ||
      expected == TRefusal::EmptyComponent)
    return;

  // The key itself and every parent the uninstaller tries on its way up, under either spelling
  // of the root.
  std::vector<std::string> keys = ParentKeys(subKey);
  Check(keys == ExpectedParentKeys(subKey), "parent keys", subKey);
  keys.emplace_back(subKey);
  for (const std::string& key : keys) {
    const bool mayGo = ExpectedMayRemoveKey(root, key);
    Check(MayRemoveEmptyKey(root, key) == mayGo,
          mayGo ? "a package's own key stays" : "a system key may go", root, key);
    Check(MayRemoveEmptyKey(rootName, key) == mayGo, "the root's spelling counts", line);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  const TInstallLogData log = ReadInstallLog(text);

  // Folders of the kind that were there before any installation, and the log's folders, which
  // serve as folders to lie inside and, in whatever spelling the log gives them, as kept ones.
  std::vector<std::string> folders = {"C:\\Program Files\\Tools", "c:\\program files\\tools\\",
                                      "C:\\"};
  TKeptFolders kept;
  for (const char* folder : {"C:\\Windows", "C:\\Windows\\System32\\", "C:\\Program Files",
                             "C:\\Program Files\\Common Files",
                             "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"})
    kept.Add(folder);
  for (size_t i = 0; i < log.Head.Folders.size() && i < kMaxFolders; ++i) {
    folders.push_back(log.Head.Folders[i].Path);
    kept.Add(log.Head.Folders[i].Path);
  }

  // Every line as it stands: the lines of the log's files and registry sections among them.
  for (const std::string& line : RawLines(text)) {
    CheckFilesLine(line, folders, kept);
    CheckEmptiedFolder(line, kept);
    CheckRegistryLine(line);
  }
  for (const std::string& folder : folders) CheckEmptiedFolder(StripBackslashes(folder), kept);
  return 0;
}
