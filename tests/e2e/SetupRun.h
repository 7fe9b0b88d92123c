// Shared by the tests of Setup.exe: the prefix's temporary folder, Setup.exe placed in it the
// way the self-extracting stub places it, and what the tests look at afterwards.
#pragma once

#include <string>
#include <vector>

#include "driver/Driver.h"

namespace vantro::e2e {

// The prefix's temporary folder, ending in "\".
std::string PrefixTempFolder();
std::string PrefixTempFile(const std::string& name);

// Copies build/win32/Setup.exe into the temporary folder (Setup.exe deletes its own file when it
// ends, so the build's copy is never run) and gives the copy's path.
std::string PlaceSetupCopy();

bool FileExists(const std::string& path);
std::string ReadWholeFile(const std::string& path);
// The names of the files directly in a folder, sorted.
std::vector<std::string> FilesIn(const std::string& folder);

// HKEY_LOCAL_MACHINE\Software\Bexlow\VantroIT.
bool BuilderKeyExists();

// Restarts the Wine prefix as far as files are concerned: wineboot carries out the renames and
// deletions scheduled for the next restart.
void RestartSystem();

}  // namespace vantro::e2e
