// The installation run: turns the selected components into files, shortcuts, registry values
// and file types, writes the installation log and registers the uninstaller. It works on the
// installation model without a window: progress rows and questions go through TRunProgress,
// which the setup window implements with its rows and message boxes and a test with a recording.
//
// Its steps, in order:
//   lists    the copy, shortcut and Internet shortcut lists from the selected and required
//            components (components row), the uninstaller's entries
//   log      the application folder, the log and its head
//   phase A  files (decide, install, count the shared use, log), shortcuts, Internet shortcuts;
//            then "%%%"
//   phase B  registry data, the uninstall registration, the registry section and "%%%"
//   phase C  file types, their records and "%%%"
//   then     obsolete files of an earlier installation, self-registration, the log closed
// A failure of one file is put to the user (Yes goes on, No ends phase A); a phase that fails as
// a whole is put to the user and ends its section (No stops the run). Anything else stops the
// run: the log is closed as far as written and the run reports itself aborted. Whichever way
// phase A ends, its section lists every path of an earlier installation that is still there and
// that the run will not remove.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "install/FileDecision.h"
#include "install/RunLists.h"
#include "install/RunProgress.h"
#include "model/Catalog.h"
#include "model/Folders.h"
#include "model/InstallLog.h"
#include "model/ProductIdentity.h"
#include "model/RunState.h"
#include "model/SortedTexts.h"
#include "model/win32/LogFile.h"
#include "package/PackageFile.h"
#include "package/UITexts.h"
#include "package/win32/Extraction.h"

namespace vantro {

// The steps of the run that write shortcuts, registry values and file types and call
// self-registration entry points. The run decides when each is taken and what is logged; the
// step only does the writing.
class TRunSteps {
 public:
  virtual ~TRunSteps() = default;
  // Writes the shortcut to its installed target; gives the path of the ".lnk" file saved, or
  // nothing when no shortcut is written. Raises on failure (ending phase A).
  virtual std::optional<std::string> WriteShortcut(
      const TShortcutData& shortcut, const std::vector<std::string>& installedPaths) = 0;
  // Writes the Internet shortcut file; true when the file was created. Raises nothing.
  virtual bool WriteInternetShortcut(const TURLData& url,
                                     const std::vector<std::string>& installedPaths) = 0;
  // Executes the registry data, adding a registry line for each value or key recorded and
  // telling progress the position reached in the block.
  virtual void WriteRegistryData(const std::string& data, TRegistryLog& registryLog,
                                 const std::function<void(size_t)>& progress) = 0;
  // Registers the file types in order, handing each one's log record ("%" last; empty for a
  // type that leaves none) to onType as soon as it is made, and whether it counts as a step of
  // the gauge.
  using TFileTypeDone = std::function<void(const std::vector<std::string>& record, bool counted)>;
  virtual void RegisterFileTypes(const TFileTypeDone& onType) = 0;
  // Calls the installed file's self-registration entry point, guarded; gives what went wrong
  // (the file and the reason), empty when it registered itself.
  virtual std::string RegisterServer(const std::string& path) = 0;
};

// The setup's state that the run reads and changes. Everything must outlive the run.
struct TRunModel {
  TCatalog& Catalog;
  TRunState& RunState;
  TInstallFolders& Folders;
  const TUITexts& UITexts;
  TPackageReader& Package;
  TExtractor& Extraction;
  TProductIdentity Identity;
  // The log's path: an earlier installation's log, or empty; the run settles it.
  std::string& LogPath;
  // The earlier log's registry lines, carried forward; null when there was no earlier log.
  const TRegistryLog* EarlierRegistryLog = nullptr;
  // Paths the earlier installation had that still exist; null without an earlier installation.
  const TSortedTexts* ObsoleteFiles = nullptr;
  // The size of the selection, for the files row's gauge; when empty, the sizes of the copy
  // list's component files.
  std::function<int64_t()> SelectedSize;
  // Takes a line for each file of the copy list: written, kept as it was, or waiting for the
  // restart (SETUP.EXE /LOG); may be empty.
  std::function<void(const std::string& line)> Account;
};

struct TRunOutcome {
  bool Aborted = false;         // the run stopped: the aborted state follows, not completion
  bool ErrorsOccurred = false;  // the error prompt was shown
};

class TInstallationRun {
 public:
  // steps may be null: the run then writes no shortcuts, registry data or file types and calls
  // no self-registration.
  TInstallationRun(TRunModel model, TRunProgress& progress, TRunSteps* steps);
  ~TInstallationRun();

  // Runs every step; never raises. Sets CompletionFlags bit 0 when a file waits for the
  // restart.
  TRunOutcome Execute();

  // What the run did, for the caller and for tests.
  const TRunLists& Lists() const { return RunLists; }
  const std::vector<std::string>& RegisterList() const { return Registered; }

 private:
  void Run();
  void BuildLists();
  // The uninstall key's details for the system's list of installed programs, from what the run
  // installed.
  TRegistrationDetails RegistrationDetails(const std::string& uninstaller) const;
  void OpenLog();
  void FilesPhase();
  // The files of the copy list, through one writer: when it returns, also by raising, every file
  // written is closed and none is held open for a reading ahead.
  void WriteFiles(class TSharedDlls& shared);
  void InstallEntry(const TCopyData& entry, class TSharedDlls& shared, class TFileWriter& writer);
  void ShortcutsPhase();
  // Appends a path to the log's files section, noting it when there is an earlier installation.
  void AppendFilePath(const std::string& path);
  // Before the files section ends: every path of the earlier installation that is still a file
  // and that nothing will remove is listed, so that the uninstaller still removes it. Without
  // stopping, those this release has (a file or shortcut it did not reach, or could not write);
  // stopping (the run ends with the phase), all of them.
  void LogKeptEarlierPaths(bool stopping);
  void RegistryPhase();
  void FileTypesPhase();
  void ObsoleteFilesStep();
  void SelfRegistrationStep();
  // Closes the log and records its digest where only administrators write, so that the
  // uninstaller and a later update can tell it is the one this run wrote.
  void CloseLog();
  const std::string& FileNameOf(uint16_t fileNumber) const;
  TStoredFileFacts FactsOf(uint16_t fileNumber) const;
  uint16_t UninstallerNumber() const;
  int64_t SelectionSize() const;
  // Drops the paths the run plans to write, also when spelt otherwise.
  void RemovePlanned(TSortedTexts& paths) const;

  TRunModel Model;
  TRunFeedback Feedback;
  TRunSteps* Steps;
  std::unique_ptr<class TWin32ExistingFiles> Files;
  TRunLists RunLists;
  // Every path the run sets out to write: its files, shortcuts and Internet shortcut files,
  // also those a stopped files phase never reaches (so also every path it installed), in the
  // lists' order. Kept only when there are obsolete files.
  std::vector<std::string> Planned;
  // Their one spelling as the system gives it, against which an earlier log's paths are compared.
  TSortedTexts PlannedCanonical;
  // The paths the files section lists, kept only when there are obsolete files.
  std::vector<std::string> FilesLogged;
  std::vector<std::string> Registered;
  TRegistryLog RegistryLog;
  std::string AppFolder;
  std::unique_ptr<TLogFile> LogSink;
  std::unique_ptr<TInstallLogWriter> Log;
  int FilesRow = -1;
  int64_t FilesPosition = 0;
};

}  // namespace vantro
