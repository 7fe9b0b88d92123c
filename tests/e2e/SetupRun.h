// Shared by the tests of Setup.exe: the prefix's temporary folder, Setup.exe placed in it the
// way the self-extracting stub places it, and what the tests look at afterwards.
#pragma once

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

bool FileExists(const std::string& path);
std::string ReadWholeFile(const std::string& path);
// The names of the files directly in a folder, sorted.
std::vector<std::string> FilesIn(const std::string& folder);

// HKEY_LOCAL_MACHINE\Software\Bexlow\VantroIT.
bool BuilderKeyExists();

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
