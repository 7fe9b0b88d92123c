#include "model/RemovalRules.h"

#include <algorithm>

#include "shared/AnsiText.h"
#include "shared/VantroTypes.h"

namespace vantro {

namespace {

// Keys that hold other programs' entries. A container itself and its parents never go; a key
// below it is a product's own. A tree is the system's through and through: nothing inside it
// goes but what lies below one of the containers within it.
enum class TKeyKind { Container, Tree };
struct TSystemKey {
  bool MachineOnly;
  TKeyKind Kind;
  std::string_view Key;
};
constexpr TSystemKey kSystemKeys[] = {
    {false, TKeyKind::Tree, "Software\\Microsoft"},
    {false, TKeyKind::Tree, "Software\\Wow6432Node\\Microsoft"},
    {true, TKeyKind::Tree, "SYSTEM"},
    {false, TKeyKind::Container, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
    {false, TKeyKind::Container, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths"},
    {false, TKeyKind::Container, "Software\\Microsoft\\Windows\\CurrentVersion\\Run"},
    {false, TKeyKind::Container, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce"},
    {false, TKeyKind::Container, "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs"},
    {false, TKeyKind::Container,
     "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
    {true, TKeyKind::Container, "SYSTEM\\CurrentControlSet\\Services"},
    // The builder's key is the machine's: a user's key of the same publisher is a package's own.
    // It holds a value per product, and so does its key of the logs' digests.
    {true, TKeyKind::Container, kBuilderKey},
    {true, TKeyKind::Container, kLogDigestKey},
    {false, TKeyKind::Container, "Software\\Classes\\CLSID"},
    {false, TKeyKind::Container, "Software\\Classes\\Interface"},
    {false, TKeyKind::Container, "Software\\Classes\\TypeLib"},
    {false, TKeyKind::Container, "Software\\Classes\\AppID"},
    {false, TKeyKind::Container, "Software\\Wow6432Node\\Classes\\CLSID"},
    {false, TKeyKind::Container, "Software\\Wow6432Node\\Classes\\Interface"},
    {false, TKeyKind::Container, "Software\\Wow6432Node\\Classes\\TypeLib"},
    {false, TKeyKind::Container, "Software\\Wow6432Node\\Classes\\AppID"},
    // The same 32-bit classes by their other name.
    {false, TKeyKind::Container, "Software\\Classes\\Wow6432Node\\CLSID"},
    {false, TKeyKind::Container, "Software\\Classes\\Wow6432Node\\Interface"},
    {false, TKeyKind::Container, "Software\\Classes\\Wow6432Node\\TypeLib"},
    {false, TKeyKind::Container, "Software\\Classes\\Wow6432Node\\AppID"},
    {false, TKeyKind::Container, "Software\\Policies"},
};

// a equals b or is one of b's parents, comparing names without regard to case.
bool SameOrParentOf(std::string_view a, std::string_view b) {
  if (a.size() > b.size()) return false;
  if (!AnsiSameText(a, b.substr(0, a.size()))) return false;
  return a.size() == b.size() || b[a.size()] == '\\';
}

// a lies strictly below b.
bool Below(std::string_view a, std::string_view b) {
  return a.size() > b.size() && SameOrParentOf(b, a);
}

size_t Depth(std::string_view subKey) {
  return subKey.empty() ? 0 : size_t(std::count(subKey.begin(), subKey.end(), '\\')) + 1;
}

// Length of "X:", the part of a path no removal may go above; 0 when the path does not begin
// with a drive letter, a colon and "\\".
size_t RootLength(std::string_view path) {
  if (path.size() >= 3 && path[1] == ':' && path[2] == '\\' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
    return 2;
  return 0;
}

// The names the system takes for devices in every folder, with or without an extension.
bool IsDeviceName(std::string_view name) {
  const std::string base = AnsiUpperCase(name.substr(0, name.find('.')));
  // Blanks before the extension are dropped by the system as well ("NUL .txt").
  std::string_view stem = base;
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"})
    if (stem == device) return true;
  if (stem.size() != 4 || (stem.substr(0, 3) != "COM" && stem.substr(0, 3) != "LPT")) return false;
  // The system takes the Latin-1 superscripts one, two and three for digits here as well.
  const unsigned char digit = static_cast<unsigned char>(stem[3]);
  return (digit >= '0' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
}

}  // namespace

const char* RefusalText(TRefusal refusal) {
  switch (refusal) {
    case TRefusal::None:
      return "";
    case TRefusal::NotAbsolute:
      return "not a full path";
    case TRefusal::Wildcard:
      return "a pattern, not one file";
    case TRefusal::DotComponent:
      return "a path with \".\" or \"..\"";
    case TRefusal::Folder:
      return "a folder, not a file";
    case TRefusal::NotRegistryLine:
      return "not a registry line";
    case TRefusal::UnknownRoot:
      return "not under HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER";
    case TRefusal::EmptyComponent:
      return "a key path with an empty name";
    case TRefusal::RootKey:
      return "a root key";
    case TRefusal::TopLevelKey:
      return "a key directly under a root";
    case TRefusal::SystemKey:
      return "a key the system keeps other entries in";
    case TRefusal::DevicePath:
      return "a device or network path";
    case TRefusal::Stream:
      return "a stream of a file";
    case TRefusal::NotCanonical:
      return "a name the system spells otherwise";
    case TRefusal::OutsideFolders:
      return "outside the installation's folders, or reached through a link";
    case TRefusal::NotAuthentic:
      return "the log was changed since the installation wrote it";
  }
  return "";
}

TRefusal RefuseFilePath(std::string_view path) {
  if (path.size() >= 2 && (path[0] == '\\' || path[0] == '/') &&
      (path[1] == '\\' || path[1] == '/'))
    return TRefusal::DevicePath;
  const size_t root = RootLength(path);
  if (root == 0) return TRefusal::NotAbsolute;
  if (root >= path.size() - 1) return TRefusal::Folder;
  if (path.find_first_of("*?") != std::string_view::npos) return TRefusal::Wildcard;
  if (path.find(':', root) != std::string_view::npos) return TRefusal::Stream;
  // "/" is a separator to the system as well, the others no file name holds.
  if (path.find_first_of("/<>|\"", root) != std::string_view::npos) return TRefusal::NotAbsolute;
  if (std::any_of(path.begin(), path.end(),
                  [](char c) { return static_cast<unsigned char>(c) < ' '; }))
    return TRefusal::NotCanonical;
  if (path.back() == '\\') return TRefusal::Folder;
  // Every component after the root: "." and ".." lead elsewhere, an empty one ("a\\b") is not a
  // plain path either, and the system drops trailing dots and blanks, so that such a name is
  // another file's second spelling.
  size_t start = root + 1;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part.empty()) return TRefusal::NotAbsolute;
    if (part.find_first_not_of('.') == std::string_view::npos) return TRefusal::DotComponent;
    if (part.back() == '.' || part.back() == ' ') return TRefusal::NotCanonical;
    if (IsDeviceName(part)) return TRefusal::DevicePath;
    start = end + 1;
  }
  return TRefusal::None;
}

bool IsInsideFolder(std::string_view path, std::string_view folder) {
  while (!folder.empty() && folder.back() == '\\') folder.remove_suffix(1);
  return !folder.empty() && Below(path, folder);
}

TRegistryTarget RefuseRegistryLine(std::string_view line) {
  TRegistryTarget target;
  const std::optional<TRegistryLineParts> parts = SplitRegistryLine(line);
  if (!parts) {
    target.Refusal = TRefusal::NotRegistryLine;
    return target;
  }
  target.Parts = *parts;
  target.Parts.Root = AnsiUpperCase(parts->Root);
  const std::string& root = target.Parts.Root;
  const std::string& subKey = target.Parts.SubKey;
  if (root != "HKEY_LOCAL_MACHINE" && root != "HKEY_CURRENT_USER")
    target.Refusal = TRefusal::UnknownRoot;
  else if (subKey.empty())
    target.Refusal = TRefusal::RootKey;
  else if (subKey.front() == '\\' || subKey.back() == '\\' ||
           subKey.find("\\\\") != std::string::npos)
    target.Refusal = TRefusal::EmptyComponent;
  else if (target.Parts.WholeKey() && Depth(subKey) < 2)
    target.Refusal = TRefusal::TopLevelKey;
  else if (target.Parts.WholeKey() && !MayRemoveEmptyKey(root, subKey))
    target.Refusal = TRefusal::SystemKey;
  return target;
}

bool MayRemoveEmptyKey(std::string_view root, std::string_view subKey) {
  if (Depth(subKey) < 2) return false;
  const bool machine = AnsiSameText(root, "HKEY_LOCAL_MACHINE");
  bool inTree = false, belowContainer = false;
  for (const TSystemKey& kept : kSystemKeys) {
    if (kept.MachineOnly && !machine) continue;
    if (SameOrParentOf(subKey, kept.Key)) return false;
    if (!Below(subKey, kept.Key)) continue;
    (kept.Kind == TKeyKind::Tree ? inTree : belowContainer) = true;
  }
  // Software\Classes holds a class key per name: every key below it is a product's own but for
  // the containers above.
  if (SameOrParentOf(subKey, "Software\\Classes") ||
      SameOrParentOf(subKey, "Software\\Wow6432Node\\Classes"))
    return false;
  return !inTree || belowContainer;
}

std::vector<std::string> ParentKeys(std::string_view subKey) {
  std::vector<std::string> parents;
  for (size_t end = subKey.rfind('\\'); end != std::string_view::npos && end > 0;
       end = subKey.rfind('\\', end - 1))
    parents.emplace_back(subKey.substr(0, end));
  return parents;
}

bool MayRemoveFolder(std::string_view folder, const std::vector<std::string>& keptFolders) {
  // Only the one spelling of a folder below a drive: "C:\.", "C:\Windows." or "C:\Windows\"
  // name a root or a kept folder by another name.
  if (RefuseFilePath(folder) != TRefusal::None) return false;
  return std::none_of(keptFolders.begin(), keptFolders.end(), [&](const std::string& kept) {
    std::string_view k = kept;
    while (!k.empty() && k.back() == '\\') k.remove_suffix(1);
    return SameOrParentOf(folder, k);
  });
}

std::vector<std::string> ParentFolders(std::string_view path) {
  std::vector<std::string> folders;
  const size_t root = RootLength(path);
  if (root == 0) return folders;
  for (size_t end = path.rfind('\\'); end != std::string_view::npos && end > root;
       end = path.rfind('\\', end - 1))
    folders.emplace_back(path.substr(0, end));
  return folders;
}

TSharedRelease ReleaseSharedFile(std::optional<uint32_t> count) {
  TSharedRelease release;
  if (!count) return release;
  if (*count > 1) {
    release.RemoveFile = false;
    release.NewCount = *count - 1;
  } else {
    release.DeleteCount = true;
  }
  return release;
}

TSharedCount CountSharedUse(std::optional<uint32_t> value, bool folderShared, bool existedBefore,
                            bool ownedBefore) {
  TSharedCount count;
  if (!value) {
    count.Shared = folderShared;
    count.Count = existedBefore && !ownedBefore ? 2 : 1;
    return count;
  }
  if (ownedBefore) {
    count.Shared = true;
    count.Count = std::max<uint32_t>(*value, 1);
    return count;
  }
  count.Shared = true;
  count.Count = *value == UINT32_MAX ? UINT32_MAX : *value + 1;
  if (count.Count < 2) count.Count = 2;
  return count;
}

TRestore RestoreValue(const std::optional<std::string>& current, std::string_view setByInstall,
                      std::string_view before) {
  if (setByInstall == before) return TRestore::Leave;
  if (!current || *current != setByInstall) return TRestore::Leave;
  return before.empty() ? TRestore::Delete : TRestore::SetBefore;
}

}  // namespace vantro
