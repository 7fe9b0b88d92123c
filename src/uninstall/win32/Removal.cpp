#include "uninstall/win32/Removal.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <set>

#include "model/InstallLog.h"
#include "model/RemovalRules.h"
#include "model/win32/LogDigest.h"
#include "model/win32/LogFile.h"
#include "model/win32/LoggedFiles.h"
#include "model/win32/SharedDlls.h"
#include "shared/AnsiText.h"
#include "shared/Exceptions.h"
#include "shared/VantroTypes.h"
#include "shared/win32/Handles.h"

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

// The folders setups make their own folders in: the program files and common files folders,
// the start menu and its programs folder.
std::vector<std::string> ProgramFolders();

class TRemoval {
 public:
  TRemoval(const TInstallLogData& log, const std::string& logPath, const std::string& ownPath,
           const std::function<void(size_t)>& step)
      : Log(log),
        LogPath(Canonical(logPath)),
        OwnPath(Canonical(ownPath)),
        Step(step),
        Registration(UninstallRegistration(log.Head.ProductName, "", LogPath)) {
    // Files go only from the installation's own folders, the shell's shortcut folders, and the
    // uninstaller's and the log's own files; a shared file counted by the run may lie anywhere.
    for (const TLogFolder& folder : Log.Head.Folders)
      if (std::string path = CanonicalFolder(folder.Path); !path.empty())
        Places.Folders.push_back(std::move(path));
    HeadFolders = Places.Folders;
    for (std::string& folder : ShortcutFolders()) Places.Folders.push_back(std::move(folder));
    char windows[MAX_PATH] = {};
    if (GetWindowsDirectoryA(windows, MAX_PATH))
      Places.Files.push_back(Canonical(StripBackslash(windows) + "\\" + kUninstallerName));
    Places.Files.push_back(OwnPath);
    Places.Files.push_back(LogPath);
  }

  TRemovalReport Run() {
    for (const TLogFileType& type : Log.FileTypes) {
      if (!RestoreFileType(type)) LeftTypes.push_back(&type);
      Advance();
    }
    for (const std::string& line : Log.RegistryLines) {
      if (!RemoveRegistryLine(line)) LeftLines.Add(line);
      Advance();
    }
    {
      // Counts are read even where they cannot be written: a shared file whose count cannot be
      // lowered stays, never taken for a file of this installation alone.
      TRegistryKey shared =
          OpenKey(HKEY_LOCAL_MACHINE, kSharedDllsKey, KEY_QUERY_VALUE | KEY_SET_VALUE);
      if (!shared) shared = OpenKey(HKEY_LOCAL_MACHINE, kSharedDllsKey, KEY_QUERY_VALUE);
      std::vector<std::string> ownLines;
      for (const std::string& path : Log.Files) {
        // The uninstaller's own file goes last, and only with everything else: a user who must
        // run it again needs it, and its count must not be lowered twice.
        const TCanonicalPath canonical = CanonicalFilePath(path);
        if (canonical.Refusal == TRefusal::None && AnsiSameText(canonical.Path, OwnPath))
          ownLines.push_back(path);
        else if (!RemoveFile(shared.Get(), path))
          LeftFiles.push_back(path);
        Advance();
      }
      if (Report.Left.empty()) {
        for (const std::string& path : ownLines) RemoveFile(shared.Get(), path);
      } else {
        LeftFiles.insert(LeftFiles.begin(), ownLines.begin(), ownLines.end());
      }
    }
    if (Report.Left.empty()) {
      RemoveRegistration();
      Advance();
      RemoveLog();
    } else {
      // Something stays: the log is rewritten with exactly that, and the registration stays,
      // so that the uninstaller can be run again once the cause is gone.
      Advance();
      KeepWhatIsLeft();
    }
    Advance();
    RemoveEmptiedFolders();
    if (OwnFileGoes)
      Report.OwnFileAtRestart =
          MoveFileExA(OwnPath.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != FALSE;
    Advance();
    return std::move(Report);
  }

 private:
  static std::string Canonical(const std::string& path) {
    const TCanonicalPath canonical = CanonicalFilePath(path);
    return canonical.Refusal == TRefusal::None ? canonical.Path : path;
  }

  void Advance() {
    ++Done;
    if (Step) Step(Done);
  }

  // One value a record says the installation changed; false when it stays changed.
  bool Restore(const std::string& subKey, const std::string& set, const std::string& before) {
    const std::optional<std::string> current = ReadString(HKEY_CLASSES_ROOT, subKey, "");
    switch (RestoreValue(current, set, before)) {
      case TRestore::Leave:
        return true;
      case TRestore::SetBefore:
        if (SetString(HKEY_CLASSES_ROOT, subKey, "", before)) return true;
        Report.Left.push_back("HKEY_CLASSES_ROOT\\" + subKey + " (could not be restored)");
        return false;
      case TRestore::Delete:
        if (DeleteValue(HKEY_CLASSES_ROOT, subKey, "")) return true;
        Report.Left.push_back("HKEY_CLASSES_ROOT\\" + subKey + " (could not be removed)");
        return false;
    }
    return true;
  }

  // False when something of the record stays to be done.
  bool RestoreFileType(const TLogFileType& type) {
    const std::string& extension = type.Extension;
    if (extension.size() < 2 || extension[0] != '.' ||
        extension.find_first_of("\\*?") != std::string::npos) {
      Report.Left.push_back("file type " + extension + " (not an extension)");
      return false;
    }
    const std::optional<std::string> className = ReadString(HKEY_CLASSES_ROOT, extension, "");
    if (!className || className->empty() || className->find('\\') != std::string::npos) return true;
    const std::string& classKey = *className;
    bool done = true;
    if (type.HeadLines >= 3) done &= Restore(classKey, type.Description, type.PriorDescription);
    if (type.HeadLines >= 5 && type.Icon != type.PriorIcon) {
      done &= Restore(classKey + "\\DefaultIcon", type.Icon, type.PriorIcon);
      PruneKeys(HKEY_CLASSES_ROOT, {classKey + "\\DefaultIcon"}, MayRemoveClassKey);
    }
    for (const TLogVerb& verb : type.Verbs) {
      const std::string verbKey = classKey + "\\shell\\" + verb.Verb;
      if (verb.Verb.empty() || verb.Verb.find('\\') != std::string::npos) continue;
      done &= Restore(verbKey + "\\command", verb.Command, verb.PriorCommand);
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
    return done;
  }

  bool IsRegistrationLine(const std::string& line) const {
    const auto same = [&](const std::string& own) { return AnsiSameText(own, line); };
    return std::any_of(Registration.RegistryLines.begin(), Registration.RegistryLines.end(),
                       same) ||
           std::any_of(Registration.DetailLines.begin(), Registration.DetailLines.end(), same);
  }

  // False when the line stays: refused, or its value or key could not be removed.
  bool RemoveRegistryLine(const std::string& line) {
    // The uninstall registration goes after the files, so that it never names an uninstaller
    // whose installation is half gone; a log rewritten for what is left keeps its lines.
    if (IsRegistrationLine(line)) {
      RegistrationLines.Add(line);
      return true;
    }
    const TRegistryTarget target = RefuseRegistryLine(line);
    if (target.Refusal != TRefusal::None) {
      Report.Left.push_back(line + " (" + RefusalText(target.Refusal) + ")");
      return false;
    }
    const HKEY root = RootKey(target.Parts.Root);
    const std::string& subKey = target.Parts.SubKey;
    if (target.Parts.WholeKey()) {
      if (KeyExists(root, subKey)) {
        RegDeleteTreeA(root, subKey.c_str());
        RegDeleteKeyA(root, subKey.c_str());
        if (KeyExists(root, subKey)) {
          Report.Left.push_back(line + " (could not be removed)");
          return false;
        }
      }
      PruneKeys(root, target.Parts.Root, ParentKeys(subKey));
      return true;
    }
    if (!DeleteValue(root, subKey, ValueName(target.Parts.ValuePart))) {
      Report.Left.push_back(line + " (could not be removed)");
      return false;
    }
    PruneKeys(root, target.Parts.Root, KeyAndParents(subKey));
    return true;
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

  bool Leave(const std::string& path, const char* reason) {
    Report.Left.push_back(path + " (" + reason + ")");
    return false;
  }

  // False when the file stays, for the log of what is left.
  bool RemoveFile(HKEY shared, const std::string& line) {
    const TCanonicalPath canonical = CanonicalFilePath(line);
    if (canonical.Refusal != TRefusal::None) return Leave(line, RefusalText(canonical.Refusal));
    const std::string& path = canonical.Path;
    // The run counted the file under the path it wrote, the one spelling of it.
    const std::optional<uint32_t> count = ReadCount(shared, path);
    const TSharedRelease release = ReleaseSharedFile(count);
    if (release.NewCount) {
      const DWORD lowered = *release.NewCount;
      if (RegSetValueExA(shared, path.c_str(), 0, REG_DWORD,
                         reinterpret_cast<const BYTE*>(&lowered), sizeof lowered) != ERROR_SUCCESS)
        return Leave(line, "its use count could not be lowered");
      return true;
    }
    if (AnsiSameText(path, OwnPath)) {
      OwnFileGoes = true;
    } else {
      TRemovalPlaces places = Places;
      // A shared file's count is the machine's record that the installation placed it there.
      if (count) places.Files.push_back(path);
      const TLoggedFileRemoval removal = RemoveLoggedFile(path, places);
      if (removal.Result == TLoggedFileRemoval::TResult::Left) return Leave(line, removal.Reason);
      if (removal.Result == TLoggedFileRemoval::TResult::AtRestart)
        Report.AtRestart.push_back(line);
    }
    if (release.DeleteCount && RegDeleteValueA(shared, path.c_str()) != ERROR_SUCCESS)
      return Leave(line, "its use count could not be removed");
    Emptied.insert(ExtractFilePath(path));
    return true;
  }

  // A registration value is removed only while it still belongs to this log: a later
  // installation of the product elsewhere has put its own there.
  void RemoveRegistration() {
    const std::string builderValue = Log.Head.ProductName;
    if (!builderValue.empty()) {
      if (const auto data = ReadString(HKEY_LOCAL_MACHINE, kBuilderKey, builderValue);
          data && AnsiSameText(Canonical(*data), LogPath)) {
        if (!DeleteValue(HKEY_LOCAL_MACHINE, kBuilderKey, builderValue))
          Report.Left.push_back(Registration.RegistryLines[0] + " (could not be removed)");
        if (!DeleteLogDigest(builderValue))
          Report.Left.push_back(Registration.RegistryLines[3] + " (could not be removed)");
      }
      const std::string& key = Registration.UninstallKey;
      const auto command = ReadString(HKEY_LOCAL_MACHINE, key, "UninstallString");
      const std::string quoted = "\"" + LogPath + "\"";
      if (command && command->size() >= quoted.size() &&
          AnsiSameText(
              Canonical(command->substr(command->size() - quoted.size() + 1, quoted.size() - 2)),
              LogPath)) {
        std::vector<const char*> names = {"DisplayName", "UninstallString"};
        names.insert(names.end(), std::begin(kRegistrationDetails), std::end(kRegistrationDetails));
        for (const char* name : names)
          if (!DeleteValue(HKEY_LOCAL_MACHINE, key, name))
            Report.Left.push_back("HKEY_LOCAL_MACHINE\\" + key + "\t" + name +
                                  " (could not be removed)");
        PruneKeys(HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", {key});
      }
    }
  }

  void RemoveLog() {
    switch (DeleteLoggedFile(LogPath, Places)) {
      case TDeleteOutcome::Deleted:
      case TDeleteOutcome::Missing:
        break;
      default:
        Report.Left.push_back(LogPath + " (the log could not be removed)");
        break;
    }
    Emptied.insert(ExtractFilePath(LogPath));
  }

  // The log of what is left, in place of the old one, and its digest.
  void KeepWhatIsLeft() {
    try {
      const TDeleteOutcome old = DeleteLoggedFile(LogPath, Places);
      if (old != TDeleteOutcome::Deleted && old != TDeleteOutcome::Missing)
        throw EInOutError("The old log could not be replaced (" + LogPath + ")", 5, LogPath);
      // A new file of that name: never one that someone put there meanwhile.
      TLogFile file(LogPath, TLogFile::TCreate::New);
      TInstallLogWriter writer(file);
      writer.WriteHead(Log.Head);
      for (const std::string& path : LeftFiles) writer.AppendPath(path);
      // The ".gid" line of a help file follows its path by itself.
      TRegistryLog lines = LeftLines;
      for (const std::string& line : RegistrationLines.Lines()) lines.Add(line);
      writer.WriteRegistrySection(lines);
      for (const TLogFileType* type : LeftTypes) {
        for (const std::string* line : {&type->Extension, &type->PriorDescription,
                                        &type->Description, &type->PriorIcon, &type->Icon})
          writer.WriteFileTypeLine(*line);
        for (const TLogVerb& verb : type->Verbs)
          for (const std::string* line : {&verb.Verb, &verb.PriorCommand, &verb.Command})
            writer.WriteFileTypeLine(*line);
        writer.EndFileTypeRecord();
      }
      writer.Close();
      if (!WriteLogDigest(Log.Head.ProductName, file.Digest(),
                          ReadCommandDigest(Log.Head.ProductName).value_or("")))
        Report.Left.push_back(Registration.RegistryLines[3] + " (could not be written)");
      Report.LogKept = true;
    } catch (const Exception& error) {
      Report.Left.push_back(
          LogPath + " (the log of what is left could not be written: " + error.what() + ")");
    }
  }

  // Whether an emptied folder may go: one of the installation's folders or inside one, or a
  // folder above them that setups make within the system's program folders (a publisher's
  // folder in the program files folder or the program menu). Any other folder above them may
  // have been there before the installation.
  bool MayRemoveEmptied(const std::string& folder, const std::vector<std::string>& kept,
                        const std::vector<std::string>& programFolders) const {
    if (!MayRemoveFolder(folder, kept)) return false;
    const auto atOrInside = [&](const std::string& f) {
      return AnsiSameText(folder, f) || IsInsideFolder(folder, f);
    };
    return std::any_of(HeadFolders.begin(), HeadFolders.end(), atOrInside) ||
           std::any_of(programFolders.begin(), programFolders.end(),
                       [&](const std::string& f) { return IsInsideFolder(folder, f); });
  }

  void RemoveEmptiedFolders() {
    const std::vector<std::string> kept = SystemFolders();
    std::vector<std::string> programFolders;
    for (const std::string& folder : ProgramFolders())
      if (std::string path = CanonicalFolder(folder); !path.empty())
        programFolders.push_back(std::move(path));
    // Deepest first, so that a parent is tried once its children are gone.
    std::vector<std::string> folders(Emptied.begin(), Emptied.end());
    std::sort(folders.begin(), folders.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& folder : folders) {
      // The parents of a name inside the folder: the folder itself, then its parents.
      const std::vector<std::string> chain = ParentFolders(StripBackslash(folder) + "\\x");
      for (const std::string& f : chain) {
        if (!MayRemoveEmptied(f, kept, programFolders)) break;
        if (!IsEmptyFolder(f)) break;
        if (RemoveEmptyFolder(f)) continue;
        // An emptied folder that something holds open (a window showing it, a program's working
        // folder) goes at the restart, as a file in use does.
        if (MoveFileExA(f.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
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
  TRemovalPlaces Places;
  std::vector<std::string> HeadFolders;
  TRemovalReport Report;
  std::set<std::string> Emptied;
  // What stays, for the log of what is left.
  std::vector<std::string> LeftFiles;
  TRegistryLog LeftLines;
  TRegistryLog RegistrationLines;
  std::vector<const TLogFileType*> LeftTypes;
  bool OwnFileGoes = false;
  size_t Done = 0;
};

const char kCurrentVersion[] = "Software\\Microsoft\\Windows\\CurrentVersion";

std::vector<std::string> ProgramFolders() {
  std::vector<std::string> folders =
      ShellFolderValues({"Start Menu", "Common Start Menu", "Programs", "Common Programs"});
  for (const char* name :
       {"ProgramFilesDir", "CommonFilesDir", "ProgramFilesDir (x86)", "CommonFilesDir (x86)"})
    if (const auto value = ReadString(HKEY_LOCAL_MACHINE, kCurrentVersion, name))
      folders.push_back(*value);
  return folders;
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

}  // namespace vantro
