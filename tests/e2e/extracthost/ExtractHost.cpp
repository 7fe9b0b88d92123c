// Streams one stored file of a package to a target as the installation run does, with a
// missing-volume prompt in a real message box, so that an end-to-end test can answer it as a
// user would and look at the files afterwards.
//   extracthost PACKAGE OFFSET TARGET REPORT
// REPORT receives the path actually written, or the error's message; the exit code is 0 or 1.
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "install/win32/ExistingFiles.h"
#include "install/win32/FileWriter.h"
#include "package/HeaderBlocks.h"
#include "package/win32/Extraction.h"
#include "package/win32/VolumePrompt.h"
#include "package/win32/Win32FileSystem.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  if (__argc != 5) return 2;
  std::ofstream report(__argv[4], std::ios::binary);
  try {
    vantro::TWin32FileSystem files;
    vantro::TPackageReader package(files);
    package.OpenPackage(__argv[1]);
    const vantro::THeaderBlocks header = vantro::ReadHeaderBlocks(package);
    package.SetVolumePrompt(&header.UITexts, vantro::MessageBoxVolumePrompt(nullptr));
    vantro::TExtractor extractor(package, header.UITexts);
    vantro::TWin32ExistingFiles existing;
    vantro::TFileWriter writer(package, extractor, existing, header.UITexts, {});
    package.SeekPackage(std::atoi(__argv[2]));
    report << writer.ExtractStoredFile(__argv[3]);
    return 0;
  } catch (const std::exception& error) {
    report << error.what();
    return 1;
  }
}
