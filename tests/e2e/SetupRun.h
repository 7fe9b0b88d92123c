// Shared by the tests of Setup.exe: the prefix's temporary folder, Setup.exe placed in it the
// way the self-extracting stub places it, and what the tests look at afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/Driver.h"
#include "vantroit/writer/CatalogWriter.h"
#include "vantroit/writer/PackageWriter.h"

namespace vantro::e2e {

// The prefix's temporary folder, ending in "\".
std::string PrefixTempFolder();
std::string PrefixTempFile(const std::string& name);

// Copies build/win32/Setup.exe into the temporary folder (Setup.exe deletes its own file when it
// ends, so the build's copy is never run) and gives the copy's path.
std::string PlaceSetupCopy();

// A complete table of UI texts in English, one line per text, lines ended by CR LF.
std::vector<std::string> SampleUITextLines();
std::string SampleUITexts();
// What a sample package installs. The file table's support file rows are made to match the
// support files the package ends up with, and the uninstaller follows the stored files named
// here.
struct TSampleCatalog {
  vantroit::TCatalogDef Def;
  // Per name of Def.FileNames: its content ("content of " + the name when not given) and the
  // size the file table declares (the content's own when not given).
  std::vector<std::string> Contents;
  std::vector<int64_t> DeclaredSizes;
  // Per name: a file in the prefix whose bytes are stored in place of Contents (none when empty),
  // for files too large to hold in memory.
  std::vector<std::string> SourcePaths;
};
// A package writer with the sample texts and a product named "Quill" released on 20 December
// 2026, and no catalog; tests fill in the rest.
vantroit::TPackageWriter BareSampleWriter();
// One optional, selected component "Quill" with no files; the package stores only the
// uninstaller.
TSampleCatalog OneComponentCatalog();
// The sample writer with a catalog.
vantroit::TPackageWriter SampleWriter(TSampleCatalog catalog = OneComponentCatalog());
// A 32 x 32 icon file.
std::string SampleIcon();

// Setup.exe (a fresh copy) started on a package.
TProcess StartSetup(const std::string& package);
// Its window, once shown.
HWND WaitForSetupWindow(const TProcess& setup);
// Text of a control found by id.
std::string ControlText(HWND window, int id);
// The labels the main page made at run time (ids from the reserved range), in creation order.
std::vector<TControl> RunTimeLabels(HWND window);
// Points at a control and waits for the hint area to show the expected hint.
::testing::AssertionResult ShowsHint(HWND window, HWND control, const std::string& expected);

bool FileExists(const std::string& path);
std::string ReadWholeFile(const std::string& path);
// The lines of a text whose lines end in CR LF, without it; a last line without one counts too.
std::vector<std::string> SplitLines(const std::string& text);
// Writes a file, making the folders of its path ("C:\...") that are missing first.
void WriteWithFolders(const std::string& path, const std::string& bytes);
// The names of the files directly in a folder, sorted.
std::vector<std::string> FilesIn(const std::string& folder);

// The prefix's Windows folder, without a closing "\", and a file in it.
std::string WindowsFolder();
std::string WindowsFile(const std::string& name);

// HKEY_LOCAL_MACHINE\Software\Bexlow\VantroIT.
bool BuilderKeyExists();

bool KeyExists(HKEY root, const std::string& keyPath);
// A string value as text; "(no key)" or "(no value)" when the key or the value is missing.
std::string StringValue(HKEY root, const std::string& keyPath, const std::string& name);
// Sets a REG_SZ value (name "" for the key's default value), making the key when it is missing.
void SetStringValue(HKEY root, const std::string& keyPath, const std::string& name,
                    const std::string& data);

// Records the digest of the log file as the product's run would have recorded it on closing the
// log: a test that writes an earlier installation's log by hand stands for a run that wrote it.
void RecordLogDigest(const std::string& product, const std::string& logPath);

// The short form of a path ("C:\PROGRA~1\..."); the path itself when it has none.
std::string ShortPath(const std::string& path);
// True when the system has a deletion or rename of this file waiting for the next restart.
bool PendingAtRestart(const std::string& path);

// Restarts the Wine prefix as far as files are concerned: wineboot carries out the renames and
// deletions scheduled for the next restart.
void RestartSystem();

// Helpers of the installation run's fault tests.

// The file waiting to replace target at the next restart, as the system holds it (short form,
// without the "\??\" prefix); empty when no replacement of target waits.
std::string PendingReplacement(const std::string& target);

}  // namespace vantro::e2e

// ---- The installation run from outside: what it leaves in the registry, and looks at Setup.exe
// while its one thread is busy and answers no messages ----
#include <map>
#include <optional>
#include <ostream>

namespace vantro::e2e {

// The shared-file count of a path under HKEY_LOCAL_MACHINE's SharedDLLs key: none when there is
// no four-byte value of that name.
std::optional<uint32_t> SharedCount(const std::string& path);
void SetSharedCount(const std::string& path, uint32_t count);
// Every count under the key, by path.
std::map<std::string, uint32_t> SharedCounts();

// A value under HKEY_LOCAL_MACHINE as stored: its type and its bytes; none when it is missing.
struct TStoredValue {
  DWORD Type = 0;
  std::string Bytes;
  bool operator==(const TStoredValue&) const = default;
};
// The type and bytes, those outside printable ASCII as "\xNN", for test failures.
std::ostream& operator<<(std::ostream& out, const TStoredValue& value);
// A value under a root key as stored (a null name for the key's default value).
std::optional<TStoredValue> StoredValue(HKEY root, const std::string& keyPath, const char* name);
std::optional<TStoredValue> MachineValue(const std::string& keyPath, const std::string& name);

// The controls of a window, every descendant, read from what the system keeps of them (text,
// visibility, place) without a message to the thread that owns them, so that a window whose
// thread is at work can be looked at. Enabled is not filled.
std::vector<TControl> ControlsAsKept(HWND window);

// Holds every thread of a process still from construction to destruction, so that what the
// screen shows of it meanwhile is one moment of the program. Raises EDriverError when none of
// its threads can be held.
class TProcessHold {
 public:
  explicit TProcessHold(const TProcess& process);
  ~TProcessHold();
  TProcessHold(const TProcessHold&) = delete;
  TProcessHold& operator=(const TProcessHold&) = delete;

 private:
  std::vector<HANDLE> Threads;
};

// The screen's DPI as the prefix's programs read it when they start (its LogPixels).
void SetPrefixDpi(int dpi);

// For its lifetime the calling thread is per-monitor DPI-aware, so that the driver reads a
// DPI-aware program's windows in their own pixels (an unaware thread sees them converted to
// 96 DPI).
class TPerMonitorThread {
 public:
  TPerMonitorThread();
  ~TPerMonitorThread();
  TPerMonitorThread(const TPerMonitorThread&) = delete;
  TPerMonitorThread& operator=(const TPerMonitorThread&) = delete;

 private:
  HANDLE(WINAPI* Set)(HANDLE) = nullptr;
  HANDLE Previous = nullptr;
};

}  // namespace vantro::e2e
