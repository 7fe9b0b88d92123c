#include "uninstall/RemovalRules.h"

#include <algorithm>

#include "shared/AnsiText.h"

namespace vantro {

namespace {

// Keys that hold other programs' entries, under both roots or under HKEY_LOCAL_MACHINE alone.
struct TSystemKey {
  bool MachineOnly;
  std::string_view Key;
};
constexpr TSystemKey kSystemKeys[] = {
    {false, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
    {false, "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs"},
    {false, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths"},
    // The builder's key is the machine's: a user's key of the same publisher is a package's own.
    {true, "Software\\Bexlow\\VantroIT"},
    {false, "Software\\Classes"},
};

// a equals b or is one of b's parents, comparing names without regard to case.
bool SameOrParentOf(std::string_view a, std::string_view b) {
  if (a.size() > b.size()) return false;
  if (!AnsiSameText(a, b.substr(0, a.size()))) return false;
  return a.size() == b.size() || b[a.size()] == '\\';
}

size_t Depth(std::string_view subKey) {
  return subKey.empty() ? 0 : size_t(std::count(subKey.begin(), subKey.end(), '\\')) + 1;
}

// Length of "X:" or "\\server\share", the part of a path no removal may go above; 0 when the
// path is neither.
size_t RootLength(std::string_view path) {
  if (path.size() >= 3 && path[1] == ':' && path[2] == '\\' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
    return 2;
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    const size_t server = path.find('\\', 2);
    if (server == std::string_view::npos || server == 2) return 0;
    const size_t share = path.find('\\', server + 1);
    if (share == server + 1) return 0;
    return share == std::string_view::npos ? path.size() : share;
  }
  return 0;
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
  }
  return "";
}

TRefusal RefuseFilePath(std::string_view path) {
  const size_t root = RootLength(path);
  if (root == 0 || root >= path.size() - 1)
    return root == 0 ? TRefusal::NotAbsolute : TRefusal::Folder;
  if (path.find_first_of("*?") != std::string_view::npos) return TRefusal::Wildcard;
  // "/" is a separator to the system as well, ":" would name a stream, the others no file.
  if (path.find_first_of("/:<>|\"", root) != std::string_view::npos) return TRefusal::NotAbsolute;
  if (path.back() == '\\') return TRefusal::Folder;
  // Every component after the root: "." and ".." lead elsewhere, an empty one ("a\\b") is not a
  // plain path either.
  size_t start = root + 1;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part.empty()) return TRefusal::NotAbsolute;
    if (part.find_first_not_of('.') == std::string_view::npos) return TRefusal::DotComponent;
    start = end + 1;
  }
  return TRefusal::None;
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
  return std::none_of(std::begin(kSystemKeys), std::end(kSystemKeys), [&](const TSystemKey& kept) {
    return (machine || !kept.MachineOnly) && SameOrParentOf(subKey, kept.Key);
  });
}

std::vector<std::string> ParentKeys(std::string_view subKey) {
  std::vector<std::string> parents;
  for (size_t end = subKey.rfind('\\'); end != std::string_view::npos && end > 0;
       end = subKey.rfind('\\', end - 1))
    parents.emplace_back(subKey.substr(0, end));
  return parents;
}

bool MayRemoveFolder(std::string_view folder, const std::vector<std::string>& keptFolders) {
  const size_t root = RootLength(folder);
  if (root == 0 || folder.size() <= root + 1) return false;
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

TRestore RestoreValue(const std::optional<std::string>& current, std::string_view setByInstall,
                      std::string_view before) {
  if (!current || *current != setByInstall) return TRestore::Leave;
  if (*current == before) return TRestore::Leave;
  return before.empty() ? TRestore::Delete : TRestore::SetBefore;
}

}  // namespace vantro
