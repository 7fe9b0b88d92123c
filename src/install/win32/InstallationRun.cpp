#include "install/win32/InstallationRun.h"

#include <windows.h>

#include <cstdio>

#include "install/FilePlan.h"
#include "install/FileTypes.h"
#include "install/Shortcuts.h"
#include "install/win32/ExistingFiles.h"
#include "install/win32/FileWriter.h"
#include "install/win32/UninstallRegistration.h"
#include "model/win32/LogDigest.h"
#include "model/win32/LogFile.h"
#include "model/win32/LoggedFiles.h"
#include "model/win32/SharedDlls.h"
#include "package/ExtractionRules.h"
#include "package/win32/FileOps.h"
#include "shared/AnsiText.h"
#include "shared/Exceptions.h"
#include "shared/Format.h"
#include "shared/VantroTypes.h"
#include "shared/win32/Handles.h"
#include "shared/win32/LastError.h"

namespace vantro {

namespace {

constexpr char kAppFolderPlaceholder[] = "%APPFOLDER%";
constexpr char kUninstallerLink[] = "%APPMENU%\\UnVantro.lnk";

// The folders that were there before any product: an earlier installation's file may be the
// last one in one of them (a StartUp or Desktop folder), which stays when the file goes. The
// system's and the shell's as the uninstaller keeps them, and the setup's own view of them.
std::vector<std::string> KeptFolders(const TSystemFolders& system) {
  std::vector<std::string> folders = SystemFolders();
  for (const TSystemFolderName& folder : kSystemFolders) folders.push_back(system.*folder.Folder);
  return folders;
}

}  // namespace

TInstallationRun::TInstallationRun(TRunModel model, TRunProgress& progress, TRunSteps* steps)
    : Model(std::move(model)),
      Feedback(progress, Model.UITexts, Model.Identity.ProductTitle()),
      Steps(steps),
      Files(std::make_unique<TWin32ExistingFiles>()) {}

TRegistrationDetails TInstallationRun::RegistrationDetails(const std::string& uninstaller) const {
  TRegistrationDetails details;
  const TProductIdentity& identity = Model.Identity;
  details.DisplayVersion = identity.ProductVersion;
  details.Publisher = identity.PublisherName;
  details.URLInfoAbout = identity.PublisherURL;
  details.HelpLink = identity.ProductURL;
  if (const TSpecialFolder* app = Model.Folders.SpecialFolders.Find(kAppFolderPlaceholder))
    details.InstallLocation = app->Path;
  SYSTEMTIME today{};
  GetLocalTime(&today);
  char date[16];
  std::snprintf(date, sizeof date, "%04u%02u%02u", today.wYear, today.wMonth, today.wDay);
  details.InstallDate = date;
  // The files this run placed, by the sizes the package gives them.
  const auto& paths = Model.RunState.InstalledPaths;
  const TCatalog& catalog = Model.Catalog;
  uint64_t bytes = 0;
  for (size_t number = 0; number < paths.size() && number < catalog.FileSizes.size(); ++number)
    if (!paths[number].empty()) bytes += catalog.FileSizes[number];
  details.EstimatedSizeKB = SizeInKB(bytes);
  // The program the done page starts stands for the product, when it is one; else the
  // uninstaller, whose icon the list shows beside its entry anyway.
  details.DisplayIcon = uninstaller;
  if ((catalog.CompletionFlags & cfRunFile) && catalog.RunFile < paths.size()) {
    const std::string& run = paths[catalog.RunFile];
    if (run.size() > 4 && AnsiSameText(run.substr(run.size() - 4), ".exe"))
      details.DisplayIcon = run;
  }
  return details;
}

TInstallationRun::~TInstallationRun() = default;

TRunOutcome TInstallationRun::Execute() {
  TRunOutcome outcome;
  std::optional<std::string> failure;
  try {
    Run();
  } catch (const EAbort&) {
    outcome.Aborted = true;
  } catch (const std::exception& error) {
    outcome.Aborted = true;
    failure = error.what();
  }
  if (outcome.Aborted) {
    // The log is closed as far as written and the rows go before the box is shown.
    if (Log) {
      try {
        CloseLog();
      } catch (const std::exception&) {
        // The failure that stopped the run is the one to tell.
      }
      Log.reset();
    }
    Feedback.DestroyRows();
    if (failure) Feedback.ShowRunError(*failure);
  }
  outcome.ErrorsOccurred = Feedback.ErrorsOccurred();
  return outcome;
}

void TInstallationRun::Run() {
  if (Model.EarlierRegistryLog) RegistryLog = *Model.EarlierRegistryLog;
  Model.RunState.InstalledPaths.assign(Model.Catalog.FileCount(), std::string());

  // Where the log goes, before any row.
  std::string appFolder = Model.Folders.ExpandPlaceholder(kAppFolderPlaceholder);
  // The earlier log's folder given in another spelling (a short name, other letters, as the
  // folder page may take it) is that folder still: its log is rewritten, not left beside a new
  // one and deleted at the restart.
  if (!Model.LogPath.empty()) {
    const TCanonicalPath earlierLog = CanonicalFilePath(Model.LogPath);
    const std::string folder = CanonicalFolder(appFolder);
    if (earlierLog.Refusal == TRefusal::None && !folder.empty() &&
        AnsiSameText(ExtractFilePath(earlierLog.Path), folder + "\\"))
      appFolder = StripBackslash(ExtractFilePath(Model.LogPath));
  }
  const TLogPlace place =
      ChooseLogPath(appFolder, Model.Folders.System.WindowsFolder, Model.LogPath,
                    [this](const std::string& path) { return Files->FileExists(path); });
  if (!place.ObsoleteLog.empty())
    DeleteAtRestart(place.ObsoleteLog, Model.Folders.System.WinInitPath,
                    KeptFolders(Model.Folders.System));
  AppFolder = place.AppFolder;
  Model.LogPath = place.LogPath;

  BuildLists();
  OpenLog();
  FilesPhase();
  RegistryPhase();
  FileTypesPhase();
  ObsoleteFilesStep();
  SelfRegistrationStep();
  CloseLog();
  Log.reset();
  Feedback.DestroyRows();
}

const std::string& TInstallationRun::FileNameOf(uint16_t fileNumber) const {
  const size_t extracted = Model.Catalog.ExtractedCount;
  if (fileNumber < extracted) return Model.Extraction.ExtractedNames.at(fileNumber);
  return Model.Catalog.FileNames.at(fileNumber - extracted);
}

TStoredFileFacts TInstallationRun::FactsOf(uint16_t n) const {
  const TCatalog& catalog = Model.Catalog;
  return {catalog.FileDates.at(n), catalog.FileVersions.at(n), catalog.FileSizes.at(n),
          catalog.FileCrcs.at(n)};
}

uint16_t TInstallationRun::UninstallerNumber() const {
  const size_t count = Model.Catalog.FileCount();
  if (count == 0) throw EPackageError("The package is damaged: it holds no uninstaller");
  return static_cast<uint16_t>(count - 1);
}

void TInstallationRun::BuildLists() {
  std::vector<std::string>& installedPaths = Model.RunState.InstalledPaths;
  const auto& components = Model.Catalog.Components;
  if (!components.empty()) {
    const int row = Feedback.AddProgressRow(Feedback.Text(UITextComponentPhase),
                                            static_cast<int64_t>(components.size()));
    const TFileNameOf nameOf = [this](uint16_t n) -> const std::string& { return FileNameOf(n); };
    for (size_t i = 0; i < components.size(); ++i) {
      const TComponentData& component = *components[i];
      if (component.Selected || component.Required)
        WalkComponentFolder("", component.RootFolder, nameOf, installedPaths, RunLists);
      Feedback.SetPosition(row, static_cast<int64_t>(i + 1));
    }
  }

  const std::string title = Model.Identity.ProductTitle();
  TUninstallerEntry uninstaller;
  uninstaller.FileNumber = UninstallerNumber();
  uninstaller.WindowsFolder = Model.Folders.System.WindowsFolder;
  uninstaller.WantShortcut = Model.Catalog.UninstallShortcut != 0;
  if (uninstaller.WantShortcut) {
    uninstaller.MenuLinkPath = Model.Folders.ExpandPlaceholder(kUninstallerLink);
    uninstaller.LinkName = Model.UITexts.Format(UITextUninstallShortcutName, title);
    uninstaller.Description = Model.UITexts.Format(UITextUninstaller1, title);
  }
  uninstaller.LogPath = Model.LogPath;
  AddUninstallerEntries(uninstaller, installedPaths, RunLists);

  // Only the obsolete files of an earlier installation are ever looked up in the list.
  if (!Model.ObsoleteFiles || Model.ObsoleteFiles->Empty()) return;
  for (const TCopyData& entry : RunLists.CopyList) Planned.push_back(entry.DestPath);
  for (const TShortcutData& shortcut : RunLists.ShortcutList)
    if (const auto plan = PlanShortcut(ShortcutRequest(shortcut, installedPaths)))
      Planned.push_back(plan->LinkPath);
  for (const TURLData& url : RunLists.URLList) Planned.push_back(url.LinkPath);
  for (const std::string& path : Planned) {
    const TCanonicalPath canonical = CanonicalFilePath(path);
    PlannedCanonical.Add(canonical.Refusal == TRefusal::None ? canonical.Path : path);
  }
}

void TInstallationRun::RemovePlanned(TSortedTexts& paths) const {
  paths.RemoveAll(Planned);
  // An earlier log may spell a planned path otherwise (a short name, a folder typed on the
  // folder page in other letters): taken for obsolete, the file just installed would go.
  std::vector<std::string> same;
  for (const std::string& path : paths.Lines()) {
    const TCanonicalPath canonical = CanonicalFilePath(path);
    if (canonical.Refusal == TRefusal::None && PlannedCanonical.Contains(canonical.Path))
      same.push_back(path);
  }
  paths.RemoveAll(same);
}

void TInstallationRun::OpenLog() {
  ForceFolders(AppFolder, Model.UITexts);
  // An earlier log in the folder is replaced, never written through: the folder may be one that
  // users can write to, and a link put in the log's place must lead nowhere.
  const TCanonicalPath logPath = CanonicalFilePath(Model.LogPath);
  if (logPath.Refusal == TRefusal::None) {
    TRemovalPlaces own;
    own.Files.push_back(logPath.Path);
    DeleteLoggedFile(logPath.Path, own);
    LogSink = std::make_unique<TLogFile>(Model.LogPath, TLogFile::TCreate::New);
  } else {
    LogSink = std::make_unique<TLogFile>(Model.LogPath);
  }
  Log = std::make_unique<TInstallLogWriter>(*LogSink);

  const TCatalog& catalog = Model.Catalog;
  TLogHead head;
  head.ProductTitle = Model.Identity.ProductTitle();
  head.ReleaseDate = Model.Identity.ReleaseDate;
  head.PublisherName = Model.Identity.PublisherName;
  head.ProductName = Model.Identity.ProductName;
  head.ProductVersion = Model.Identity.ProductVersion;
  for (int i = 0; i < 6; ++i) head.UninstallerTexts[i] = Model.UITexts.UIText(59 + i);
  const auto& installedPaths = Model.RunState.InstalledPaths;
  if (catalog.LogCommandFile != 0 && catalog.LogCommandFile < installedPaths.size())
    head.CommandLine =
        LogCommandLine(installedPaths[catalog.LogCommandFile], catalog.LogCommandParams);
  const TSpecialFolderList& folders = Model.Folders.SpecialFolders;
  for (size_t i = 0; i < folders.Count(); ++i) {
    const TSpecialFolder& folder = folders.Folder(i);
    // A folder given as "%PROGRAMFILES%\X" goes to the log as the folder it is: an update and
    // the uninstaller take these as the places of the installation.
    const std::string path = folder.Path.empty() || folder.Path[0] != '%'
                                 ? folder.Path
                                 : Model.Folders.ExpandPlaceholder(folder.Path);
    head.Folders.push_back({folders.Name(i), folder.Caption, path, folder.Shared});
  }
  for (const auto& component : catalog.Components)
    head.Components.push_back({component->Name, component->Selected, component->Required});
  Log->WriteHead(head);
}

int64_t TInstallationRun::SelectionSize() const {
  if (Model.SelectedSize) return Model.SelectedSize();
  int64_t size = 0;
  const uint16_t uninstaller = UninstallerNumber();
  for (const TCopyData& entry : RunLists.CopyList)
    if (entry.FileNumber != uninstaller) size += Model.Catalog.FileSizes.at(entry.FileNumber);
  return size;
}

void TInstallationRun::FilesPhase() {
  // Phase A: files, shortcuts and Internet shortcuts. The counters' key is closed and the section
  // ended whichever way the phase ends.
  TSharedDlls shared;
  std::optional<std::string> failure;
  std::exception_ptr stop;  // the whole run ends, after the phase has ended as always
  try {
    WriteFiles(shared);
    // The shortcuts' targets are whole files, and none is held open any more.
    ShortcutsPhase();
  } catch (const EAbortRun&) {
    stop = std::current_exception();
  } catch (const EAbortInstallation&) {
  } catch (const std::exception& error) {
    failure = error.what();
  }
  shared.Close();
  // Asked before the section ends: No stops the run, and the section then keeps what the
  // obsolete-files step will not come to remove.
  if (failure && !stop) {
    try {
      Feedback.ErrorPrompt(*failure);
    } catch (const EAbortInstallation&) {
      stop = std::current_exception();
    }
  }
  LogKeptEarlierPaths(stop != nullptr);
  Log->EndSection(TLogSection::Files);
  if (stop) std::rethrow_exception(stop);
}

void TInstallationRun::LogKeptEarlierPaths(bool stopping) {
  if (!Model.ObsoleteFiles) return;
  // The earlier installation's paths that this log does not list yet: those this release has
  // (kept by the obsolete-files step) or, when the run stops here, all of them.
  TSortedTexts kept = *Model.ObsoleteFiles;
  kept.RemoveAll(FilesLogged);
  if (!stopping) {
    TSortedTexts obsolete = kept;
    RemovePlanned(obsolete);
    kept.RemoveAll(obsolete);
  }
  for (const std::string& path : kept.Lines())
    if (Files->FileExists(path)) AppendFilePath(path);
}

void TInstallationRun::AppendFilePath(const std::string& path) {
  Log->AppendPath(path);
  if (Model.ObsoleteFiles) FilesLogged.push_back(path);
}

void TInstallationRun::WriteFiles(TSharedDlls& shared) {
  TFileWriter writer(Model.Package, Model.Extraction, *Files, Model.UITexts,
                     Model.Folders.System.WinInitPath);
  std::vector<TContentReadAhead::TFile> compared;
  for (const TCopyData& entry : RunLists.CopyList)
    if (entry.Overwrite <= 1)  // the modes that may compare the file with the package's copy
      compared.push_back({entry.DestPath, Model.Catalog.FileSizes.at(entry.FileNumber)});
  writer.ReadAhead(compared);
  if (RunLists.CopyList.Empty()) return;
  FilesRow = Feedback.AddProgressRow("", SelectionSize());
  FilesPosition = 0;
  for (const TCopyData& entry : RunLists.CopyList) InstallEntry(entry, shared, writer);
}

void TInstallationRun::InstallEntry(const TCopyData& entry, TSharedDlls& shared,
                                    TFileWriter& writer) {
  const std::string& path = entry.DestPath;
  Feedback.SetCaption(FilesRow, Feedback.Text(UITextInstallingFile, path));
  try {
    const uint16_t n = entry.FileNumber;
    const TStoredFileFacts facts = FactsOf(n);
    TFileWriter::TFile file;
    file.Target = path;
    file.Number = n;
    file.Offset = Model.Catalog.FileOffsets.at(n);
    file.Date = facts.Date;
    // Looked at through the writer, which first settles what it still does with the path (a
    // file it wrote there may not be closed yet: the same target twice).
    TExistingFiles& files = writer.Files();
    file.ListedMissing = files.PathFacts(path).Kind == TPathFacts::TKind::Missing;
    const TCopyDecision decision = DecideCopy(files, path, entry.Overwrite, facts);
    const TProgressEvent written = [this](int32_t bytes) {
      FilesPosition += bytes;
      Feedback.SetPosition(FilesRow, FilesPosition);
    };
    const TFileStep step = writer.InstallFile(file, decision, written).Step;
    if (Model.Account)
      Model.Account((step == TFileStep::Skip ? "Kept: "
                     : AtRestart(step)       ? "Written at the restart: "
                                             : "Written: ") +
                    path);
    if (step == TFileStep::Skip) {
      FilesPosition += facts.Size;
      Feedback.SetPosition(FilesRow, FilesPosition);
    } else if (AtRestart(step)) {
      Model.Catalog.CompletionFlags |= cfRestart;
    } else if (entry.SelfRegister) {
      Registered.push_back(path);
    }
    // Counted under the path's one spelling, under which the uninstaller and other setups look
    // it up: only a name with a "~" can be a short name to expand. A file the product's earlier
    // installation had is counted for the product already.
    const bool ownedBefore = Model.ObsoleteFiles && Model.ObsoleteFiles->Contains(path);
    if (path.find('~') == std::string::npos) {
      shared.Count(path, entry.Shared, decision.ExistedBefore, ownedBefore);
    } else {
      const TCanonicalPath canonical = CanonicalFilePath(path);
      shared.Count(canonical.Refusal == TRefusal::None ? canonical.Path : path, entry.Shared,
                   decision.ExistedBefore, ownedBefore);
    }
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& error) {
    // Yes goes on and the path is still logged; No ends the phase here.
    Feedback.ErrorPrompt(error.what());
  }
  AppendFilePath(path);
}

void TInstallationRun::ShortcutsPhase() {
  const auto& shortcuts = RunLists.ShortcutList;
  const auto& urls = RunLists.URLList;
  if (shortcuts.empty() && urls.empty()) return;
  const int row = Feedback.AddProgressRow("", static_cast<int64_t>(shortcuts.size() + urls.size()));
  const auto& installedPaths = Model.RunState.InstalledPaths;
  for (size_t i = 0; i < shortcuts.size(); ++i) {
    const TShortcutData& shortcut = shortcuts[i];
    const std::string target =
        shortcut.Target < installedPaths.size() ? installedPaths[shortcut.Target] : std::string();
    // A target not installed in this run gets no shortcut and no log line.
    if (!target.empty() && Steps) {
      Feedback.SetCaption(row, Feedback.Text(UITextCreatingShortcut, target));
      if (const auto linkPath = Steps->WriteShortcut(shortcut, installedPaths))
        AppendFilePath(*linkPath);
    }
    Feedback.SetPosition(row, static_cast<int64_t>(i + 1));
  }
  for (size_t i = 0; i < urls.size(); ++i) {
    if (Steps && Steps->WriteInternetShortcut(urls[i], installedPaths))
      AppendFilePath(urls[i].LinkPath);
    Feedback.SetPosition(row, static_cast<int64_t>(shortcuts.size() + i + 1));
  }
}

void TInstallationRun::RegistryPhase() {
  // Phase B: the package's registry data, then the uninstall registration. The lines collected
  // reach the log only when the phase completes.
  try {
    const std::string& data = Model.Catalog.RegistryData;
    if (!data.empty()) {
      const int row = Feedback.AddProgressRow(Feedback.Text(UITextRegistryPhase),
                                              static_cast<int64_t>(data.size()));
      if (Steps)
        Steps->WriteRegistryData(data, RegistryLog, [this, row](size_t position) {
          Feedback.SetPosition(row, static_cast<int64_t>(position));
        });
    }
    const std::string& uninstaller = Model.RunState.InstalledPaths.at(UninstallerNumber());
    RegisterUninstall(Model.Identity.ProductName, Model.Identity.ProductTitle(), uninstaller,
                      Model.LogPath, RegistrationDetails(uninstaller), RegistryLog);
    Log->WriteRegistrySection(RegistryLog);
  } catch (const EAbortInstallation&) {
    Log->EndSection(TLogSection::Registry);
  } catch (const std::exception& error) {
    Log->EndSection(TLogSection::Registry);
    Feedback.ErrorPrompt(error.what());
  }
}

void TInstallationRun::FileTypesPhase() {
  // Phase C: one record per file type as soon as it is registered, so that an error leaves the
  // records made before it in the log.
  try {
    // The package's types and those only the earlier installation had, whose records go on.
    const size_t types = FileTypeRequests(Model.Catalog, Model.RunState).size();
    if (types != 0) {
      const int row =
          Feedback.AddProgressRow(Feedback.Text(UITextFileTypePhase), static_cast<int64_t>(types));
      int64_t position = 0;
      if (Steps)
        Steps->RegisterFileTypes(
            [this, row, &position](const std::vector<std::string>& record, bool counted) {
              for (size_t i = 0; i < record.size(); ++i) {
                if (i + 1 == record.size() && record[i] == kLogRecordEnd)
                  Log->EndFileTypeRecord();
                else
                  Log->WriteFileTypeLine(record[i]);
              }
              if (counted) Feedback.SetPosition(row, ++position);
            });
    }
    Log->EndSection(TLogSection::FileTypes);
  } catch (const EAbortInstallation&) {
    Log->EndSection(TLogSection::FileTypes);
  } catch (const std::exception& error) {
    Log->EndSection(TLogSection::FileTypes);
    Feedback.ErrorPrompt(error.what());
  }
}

void TInstallationRun::ObsoleteFilesStep() {
  if (!Model.ObsoleteFiles) return;
  TSortedTexts obsolete = *Model.ObsoleteFiles;
  // A file this release has is no obsolete file, also when the files phase stopped before it:
  // the earlier copy is better than none. Every path the run installed is among the planned
  // ones.
  RemovePlanned(obsolete);
  if (obsolete.Empty()) return;
  const int row = Feedback.AddProgressRow(Feedback.Text(UITextObsoleteFilesPhase),
                                          static_cast<int64_t>(obsolete.Count()));
  const std::vector<std::string> kept = KeptFolders(Model.Folders.System);
  // The uninstaller's rules: the earlier installation's own folders and the shortcut folders,
  // canonical paths, no link followed.
  TRemovalPlaces places;
  places.Folders = ShortcutFolders();
  for (const std::string& folder : Model.RunState.EarlierFolders)
    if (std::string path = CanonicalFolder(folder); !path.empty())
      places.Folders.push_back(std::move(path));
  // A file that other installations count as theirs too is theirs still: only this product's
  // use of it ends.
  TSharedDlls shared;
  for (size_t i = 0; i < obsolete.Count(); ++i) {
    const TCanonicalPath path = CanonicalFilePath(obsolete.Lines()[i]);
    if (path.Refusal == TRefusal::None) {
      const bool counted = shared.Read(path.Path).has_value();
      if (shared.Release(path.Path)) {
        TRemovalPlaces where = places;
        // The count is the machine's record that the installation placed the file there.
        if (counted) where.Files.push_back(path.Path);
        if (RemoveLoggedFile(path.Path, where).Result == TLoggedFileRemoval::TResult::Gone)
          RemoveEmptyFolders(ExtractFilePath(path.Path), kept);
      }
    }
    Feedback.SetPosition(row, static_cast<int64_t>(i + 1));
  }
}

void TInstallationRun::CloseLog() {
  Log->Close();
  // An aborted run's log is recorded too: what it lists was done, and the uninstaller undoes it.
  // So is the program the log command starts, so that the uninstaller starts only that one.
  std::string command;
  const uint16_t n = Model.Catalog.LogCommandFile;
  const auto& installedPaths = Model.RunState.InstalledPaths;
  if (n != 0 && n < installedPaths.size() && !installedPaths[n].empty())
    command = FileDigest(installedPaths[n]).value_or("");
  WriteLogDigest(Model.Identity.ProductName, LogSink->Digest(), command);
}

void TInstallationRun::SelfRegistrationStep() {
  if (!Steps) return;
  // A server that fails is the user's to know of: the error prompt, Yes going on, and the done
  // page saying that errors occurred.
  for (const std::string& path : Registered)
    if (const std::string failure = Steps->RegisterServer(path); !failure.empty())
      Feedback.ErrorPrompt(failure);
}

}  // namespace vantro
