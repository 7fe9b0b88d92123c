#include "uninstall/win32/Removal.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <set>

#include "install/InstallLog.h"
#include "install/win32/SharedDlls.h"
#include "shared/AnsiText.h"
#include "shared/VantroTypes.h"
#include "shared/win32/Handles.h"
#include "model/RemovalRules.h"

namespace vantro {

namespace {

HKEY RootKey(const std::string& upperName) {
  return upperName == "HKEY_CURRENT_USER" ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

std::string ValueName(const std::string& valuePart) {
  return AnsiSameText(valuePart, "(Default)") ? std::string() : valuePart;
}

TRegistryKey OpenKey(HKEY root, const std::string& subKey, REGSAM access) {
  TRegistryKey key;
  if (RegOpenKeyExA(root, subKey.c_str(), 0, access, key.Receive()) != ERROR_SUCCESS) key.Reset();
  return key;
}

// A string value (the default one for an empty name); none when it is missing or no string.
std::optional<std::string> ReadString(HKEY root, const std::string& subKey,
                                      const std::string& name) {
  const TRegistryKey key = OpenKey(root, subKey, KEY_QUERY_VALUE);
  if (!key) return std::nullopt;
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(key.Get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return std::nullopt;
  std::string data(size, '\0');
  if (RegQueryValueExA(key.Get(), name.c_str(), nullptr, &type,
                       reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
    return std::nullopt;
  data.resize(std::min<size_t>(size, data.size()));
  if (const size_t zero = data.find('\0'); zero != std::string::npos) data.resize(zero);
  return data;
}

bool KeyExists(HKEY root, const std::string& subKey) {
  return static_cast<bool>(OpenKey(root, subKey, KEY_READ));
}

bool KeyIsEmpty(HKEY root, const std::string& subKey) {
  const TRegistryKey key = OpenKey(root, subKey, KEY_READ);
  DWORD subKeys = 1, values = 1;
  return key &&
         RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values,
                          nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
         subKeys == 0 && values == 0;
}

// Removes the value; a value or key already gone counts as removed.
bool DeleteValue(HKEY root, const std::string& subKey, const std::string& name) {
  const TRegistryKey key = OpenKey(root, subKey, KEY_SET_VALUE);
  if (!key) return !KeyExists(root, subKey);
  const LONG result = RegDeleteValueA(key.Get(), name.c_str());
  return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

bool SetString(HKEY root, const std::string& subKey, const std::string& name,
               const std::string& data) {
  const TRegistryKey key = OpenKey(root, subKey, KEY_SET_VALUE);
  return key && RegSetValueExA(key.Get(), name.c_str(), 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(data.c_str()),
                               DWORD(data.size() + 1)) == ERROR_SUCCESS;
}

// Removes each key from the first on while it exists, is empty and may go.
template <typename MayRemove>
void PruneKeys(HKEY root, const std::vector<std::string>& keys, MayRemove mayRemove) {
  for (const std::string& key : keys) {
    if (!mayRemove(key)) return;
    if (!KeyExists(root, key)) continue;
    if (!KeyIsEmpty(root, key) || RegDeleteKeyA(root, key.c_str()) != ERROR_SUCCESS) return;
  }
}

// The package's own keys under the root of that name, "HKEY_LOCAL_MACHINE" or "HKEY_CURRENT_USER".
void PruneKeys(HKEY root, const std::string& rootName, const std::vector<std::string>& keys) {
  PruneKeys(root, keys, [&](std::string_view key) { return MayRemoveEmptyKey(rootName, key); });
}

std::vector<std::string> KeyAndParents(const std::string& subKey) {
  std::vector<std::string> keys{subKey};
  for (std::string& parent : ParentKeys(subKey)) keys.push_back(std::move(parent));
  return keys;
}

// A file type's keys live under HKEY_CLASSES_ROOT, where a class key is removed only when it is
// emptied; the first-level rule of the package's own keys does not apply there.
bool MayRemoveClassKey(std::string_view subKey) { return !subKey.empty(); }

// A folder that exists and holds nothing.
bool IsEmptyFolder(const std::string& folder) {
  WIN32_FIND_DATAA found;
  const TFindHandle search(FindFirstFileA((folder + "\\*").c_str(), &found));
  if (!search) return false;
  do {
    const std::string_view name = found.cFileName;
    if (name != "." && name != "..") return false;
  } while (FindNextFileA(search.Get(), &found));
  return true;
}

std::string LongPath(const std::string& path) {
  char full[MAX_PATH * 2] = {};
  char* namePart = nullptr;
  std::string result = path;
  if (const DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, &namePart);
      n > 0 && n < sizeof full)
    result = full;
  char longer[MAX_PATH * 2] = {};
  if (const DWORD n = GetLongPathNameA(result.c_str(), longer, sizeof longer);
      n > 0 && n < sizeof longer)
    result = longer;
  return result;
}

class TRemoval {
 public:
  TRemoval(const TInstallLogData& log, const std::string& logPath, const std::string& ownPath,
           const std::function<void(size_t)>& step)
      : Log(log),
        LogPath(LongPath(logPath)),
        OwnPath(LongPath(ownPath)),
        Step(step),
        Registration(UninstallRegistration(log.Head.ProductName, "", LogPath)) {}

  TRemovalReport Run() {
    for (const TLogFileType& type : Log.FileTypes) {
      RestoreFileType(type);
      Advance();
    }
    for (const std::string& line : Log.RegistryLines) {
      RemoveRegistryLine(line);
      Advance();
    }
    {
      // Counts are read even where they cannot be written: a shared file whose count cannot be
      // lowered stays, never taken for a file of this installation alone.
      TRegistryKey shared =
          OpenKey(HKEY_LOCAL_MACHINE, kSharedDllsKey, KEY_QUERY_VALUE | KEY_SET_VALUE);
      if (!shared) shared = OpenKey(HKEY_LOCAL_MACHINE, kSharedDllsKey, KEY_QUERY_VALUE);
      for (const std::string& path : Log.Files) {
        RemoveFile(shared.Get(), path);
        Advance();
      }
    }
    RemoveRegistration();
    Advance();
    if (!DeleteFileA(LogPath.c_str()) &&
        GetFileAttributesA(LogPath.c_str()) != INVALID_FILE_ATTRIBUTES)
      Report.Left.push_back(LogPath + " (the log could not be removed)");
    Emptied.insert(ExtractFilePath(LogPath));
    Advance();
    RemoveEmptiedFolders();
    if (OwnFileGoes)
      Report.OwnFileAtRestart =
          MoveFileExA(OwnPath.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != FALSE;
    Advance();
    return std::move(Report);
  }

 private:
  void Advance() {
    ++Done;
    if (Step) Step(Done);
  }

  // One value a record says the installation changed.
  void Restore(const std::string& subKey, const std::string& set, const std::string& before) {
    const std::optional<std::string> current = ReadString(HKEY_CLASSES_ROOT, subKey, "");
    switch (RestoreValue(current, set, before)) {
      case TRestore::Leave:
        return;
      case TRestore::SetBefore:
        if (!SetString(HKEY_CLASSES_ROOT, subKey, "", before))
          Report.Left.push_back("HKEY_CLASSES_ROOT\\" + subKey + " (could not be restored)");
        return;
      case TRestore::Delete:
        if (!DeleteValue(HKEY_CLASSES_ROOT, subKey, ""))
          Report.Left.push_back("HKEY_CLASSES_ROOT\\" + subKey + " (could not be removed)");
        return;
    }
  }

  void RestoreFileType(const TLogFileType& type) {
    const std::string& extension = type.Extension;
    if (extension.size() < 2 || extension[0] != '.' ||
        extension.find_first_of("\\*?") != std::string::npos) {
      Report.Left.push_back("file type " + extension + " (not an extension)");
      return;
    }
    const std::optional<std::string> className = ReadString(HKEY_CLASSES_ROOT, extension, "");
    if (!className || className->empty() || className->find('\\') != std::string::npos) return;
    const std::string& classKey = *className;
    if (type.HeadLines >= 3) Restore(classKey, type.Description, type.PriorDescription);
    if (type.HeadLines >= 5 && type.Icon != type.PriorIcon) {
      Restore(classKey + "\\DefaultIcon", type.Icon, type.PriorIcon);
      PruneKeys(HKEY_CLASSES_ROOT, {classKey + "\\DefaultIcon"}, MayRemoveClassKey);
    }
    for (const TLogVerb& verb : type.Verbs) {
      const std::string verbKey = classKey + "\\shell\\" + verb.Verb;
      if (verb.Verb.empty() || verb.Verb.find('\\') != std::string::npos) continue;
      Restore(verbKey + "\\command", verb.Command, verb.PriorCommand);
      PruneKeys(HKEY_CLASSES_ROOT, {verbKey + "\\command", verbKey, classKey + "\\shell"},
                MayRemoveClassKey);
    }
    // A class this installation made for a new extension goes with its extension key once
    // nothing else is left in it.
    const bool nothingBefore =
        type.HeadLines >= 5 && type.PriorDescription.empty() && type.PriorIcon.empty() &&
        std::all_of(type.Verbs.begin(), type.Verbs.end(),
                    [](const TLogVerb& verb) { return verb.PriorCommand.empty(); });
    if (nothingBefore && AnsiSameText(classKey, extension.substr(1) + "file") &&
        KeyIsEmpty(HKEY_CLASSES_ROOT, classKey) &&
        RegDeleteKeyA(HKEY_CLASSES_ROOT, classKey.c_str()) == ERROR_SUCCESS) {
      const TRegistryKey key = OpenKey(HKEY_CLASSES_ROOT, extension, KEY_READ);
      DWORD subKeys = 1, values = 1;
      if (key &&
          RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr,
                           &values, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
          subKeys == 0 && values == 1) {
        RegDeleteKeyA(HKEY_CLASSES_ROOT, extension.c_str());
      }
    }
  }

  bool IsRegistrationLine(const std::string& line) const {
    return std::any_of(Registration.RegistryLines.begin(), Registration.RegistryLines.end(),
                       [&](const std::string& own) { return AnsiSameText(own, line); });
  }

  void RemoveRegistryLine(const std::string& line) {
    // The uninstall registration goes after the files, so that it never names an uninstaller
    // whose installation is half gone.
    if (IsRegistrationLine(line)) return;
    const TRegistryTarget target = RefuseRegistryLine(line);
    if (target.Refusal != TRefusal::None) {
      Report.Left.push_back(line + " (" + RefusalText(target.Refusal) + ")");
      return;
    }
    const HKEY root = RootKey(target.Parts.Root);
    const std::string& subKey = target.Parts.SubKey;
    if (target.Parts.WholeKey()) {
      if (KeyExists(root, subKey)) {
        RegDeleteTreeA(root, subKey.c_str());
        RegDeleteKeyA(root, subKey.c_str());
        if (KeyExists(root, subKey)) {
          Report.Left.push_back(line + " (could not be removed)");
          return;
        }
      }
      PruneKeys(root, target.Parts.Root, ParentKeys(subKey));
      return;
    }
    if (!DeleteValue(root, subKey, ValueName(target.Parts.ValuePart))) {
      Report.Left.push_back(line + " (could not be removed)");
      return;
    }
    PruneKeys(root, target.Parts.Root, KeyAndParents(subKey));
  }

  static std::optional<uint32_t> ReadCount(HKEY shared, const std::string& path) {
    DWORD value = 0, size = sizeof value, type = 0;
    if (!shared ||
        RegQueryValueExA(shared, path.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value),
                         &size) != ERROR_SUCCESS ||
        size != sizeof value)
      return std::nullopt;
    return value;
  }

  void RemoveFile(HKEY shared, const std::string& path) {
    TRefusal refusal = RefuseFilePath(path);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (refusal == TRefusal::None && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY))
      refusal = TRefusal::Folder;
    if (refusal != TRefusal::None) {
      Report.Left.push_back(path + " (" + RefusalText(refusal) + ")");
      return;
    }
    const TSharedRelease release = ReleaseSharedFile(ReadCount(shared, path));
    if (release.NewCount) {
      const DWORD count = *release.NewCount;
      if (RegSetValueExA(shared, path.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count),
                         sizeof count) != ERROR_SUCCESS)
        Report.Left.push_back(path + " (its use count could not be lowered)");
      return;
    }
    bool gone = true;
    if (AnsiSameText(LongPath(path), OwnPath)) {
      OwnFileGoes = true;
    } else if (attributes != INVALID_FILE_ATTRIBUTES) {
      gone = DeleteNowOrAtRestart(path, attributes);
    }
    if (!gone) return;
    if (release.DeleteCount && RegDeleteValueA(shared, path.c_str()) != ERROR_SUCCESS)
      Report.Left.push_back(path + " (its use count could not be removed)");
    Emptied.insert(ExtractFilePath(path));
  }

  bool DeleteNowOrAtRestart(const std::string& path, DWORD attributes) {
    if (DeleteFileA(path.c_str())) return true;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
    // A read-only file is the user's to unprotect; everything else that refuses is in use.
    if (attributes & FILE_ATTRIBUTE_READONLY) {
      Report.Left.push_back(path + " (read-only)");
      return false;
    }
    if (MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
      Report.AtRestart.push_back(path);
      return true;
    }
    Report.Left.push_back(path + " (could not be removed)");
    return false;
  }

  // A registration value is removed only while it still belongs to this log: a later
  // installation of the product elsewhere has put its own there.
  void RemoveRegistration() {
    const std::string builderValue = Log.Head.ProductName;
    if (!builderValue.empty()) {
      if (const auto data = ReadString(HKEY_LOCAL_MACHINE, kBuilderKey, builderValue);
          data && AnsiSameText(LongPath(*data), LogPath) &&
          !DeleteValue(HKEY_LOCAL_MACHINE, kBuilderKey, builderValue))
        Report.Left.push_back(Registration.RegistryLines[0] + " (could not be removed)");
      const std::string& key = Registration.UninstallKey;
      const auto command = ReadString(HKEY_LOCAL_MACHINE, key, "UninstallString");
      const std::string quoted = "\"" + LogPath + "\"";
      if (command && command->size() >= quoted.size() &&
          AnsiSameText(
              LongPath(command->substr(command->size() - quoted.size() + 1, quoted.size() - 2)),
              LogPath)) {
        for (const char* name : {"DisplayName", "UninstallString"})
          if (!DeleteValue(HKEY_LOCAL_MACHINE, key, name))
            Report.Left.push_back("HKEY_LOCAL_MACHINE\\" + key + "\t" + name +
                                  " (could not be removed)");
        PruneKeys(HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", {key});
      }
    }
  }

  void RemoveEmptiedFolders() {
    const std::vector<std::string> kept = SystemFolders();
    // Deepest first, so that a parent is tried once its children are gone.
    std::vector<std::string> folders(Emptied.begin(), Emptied.end());
    std::sort(folders.begin(), folders.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& folder : folders) {
      // The parents of a name inside the folder: the folder itself, then its parents.
      const std::vector<std::string> chain = ParentFolders(StripBackslash(folder) + "\\x");
      for (const std::string& f : chain) {
        if (!MayRemoveFolder(f, kept)) break;
        if (RemoveDirectoryA(f.c_str())) continue;
        // An emptied folder that something holds open (a window showing it, a program's working
        // folder) goes at the restart, as a file in use does; a folder with something left in it
        // stays.
        if (IsEmptyFolder(f) && MoveFileExA(f.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
          Report.AtRestart.push_back(f);
        break;
      }
    }
  }

  const TInstallLogData& Log;
  const std::string LogPath;
  const std::string OwnPath;
  const std::function<void(size_t)>& Step;
  const TUninstallRegistration Registration;
  TRemovalReport Report;
  std::set<std::string> Emptied;
  bool OwnFileGoes = false;
  size_t Done = 0;
};

void AddFolder(std::vector<std::string>& folders, std::string path) {
  if (path.empty()) return;
  folders.push_back(StripBackslash(LongPath(path)));
}

void AddShellFolders(std::vector<std::string>& folders, HKEY root, const char* subKey) {
  const TRegistryKey key = OpenKey(root, subKey, KEY_READ);
  if (!key) return;
  for (DWORD index = 0;; ++index) {
    char name[256];
    DWORD nameSize = sizeof name, type = 0;
    BYTE data[MAX_PATH * 2];
    DWORD dataSize = sizeof data - 1;
    const LONG result =
        RegEnumValueA(key.Get(), index, name, &nameSize, nullptr, &type, data, &dataSize);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) continue;
    data[std::min<DWORD>(dataSize, sizeof data - 1)] = 0;
    char expanded[MAX_PATH * 2] = {};
    if (ExpandEnvironmentStringsA(reinterpret_cast<const char*>(data), expanded, sizeof expanded))
      AddFolder(folders, expanded);
  }
}

}  // namespace

size_t RemovalSteps(const TInstallLogData& log) {
  return log.FileTypes.size() + log.RegistryLines.size() + log.Files.size() + 3;
}

TRemovalReport RemoveInstallation(const TInstallLogData& log, const std::string& logPath,
                                  const std::string& ownPath,
                                  const std::function<void(size_t)>& step) {
  return TRemoval(log, logPath, ownPath, step).Run();
}

std::vector<std::string> SystemFolders() {
  std::vector<std::string> folders;
  char path[MAX_PATH * 2] = {};
  if (GetWindowsDirectoryA(path, MAX_PATH)) AddFolder(folders, path);
  if (GetSystemDirectoryA(path, MAX_PATH)) AddFolder(folders, path);
  if (GetTempPathA(MAX_PATH, path)) AddFolder(folders, path);
  for (const char* variable :
       {"USERPROFILE", "ALLUSERSPROFILE", "PUBLIC", "ProgramData", "ProgramFiles",
        "ProgramFiles(x86)", "CommonProgramFiles", "APPDATA", "LOCALAPPDATA"})
    if (const DWORD n = GetEnvironmentVariableA(variable, path, MAX_PATH); n > 0 && n < MAX_PATH)
      AddFolder(folders, path);
  const char kCurrentVersion[] = "Software\\Microsoft\\Windows\\CurrentVersion";
  for (const char* name :
       {"ProgramFilesDir", "CommonFilesDir", "ProgramFilesDir (x86)", "CommonFilesDir (x86)"})
    if (const auto value = ReadString(HKEY_LOCAL_MACHINE, kCurrentVersion, name))
      AddFolder(folders, *value);
  for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
    for (const char* key : {"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                            "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell "
                            "Folders"})
      AddShellFolders(folders, root, key);
  return folders;
}

}  // namespace vantro
