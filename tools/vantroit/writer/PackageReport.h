// `vantroit inspect`: everything the engine's readers decode from a package, as one JSON
// document. Strings are converted from Windows-1252 to UTF-8. The keys are fixed, so tools can
// rely on them:
//   DataStart, VolumeSize, Program (null for a bare package; for a SETUP.EXE {EngineOffset,
//   EngineSize, FileSize}), UITexts[], Script{PublisherName ... AppMenuFolder, [BackImageFile,
//   TopCaption, BottomCaption], IdentityFlags}, PaintGradient, UseBackground,
//   BackgroundRecord{... TopFont{Name, Color, Size, Style}, BottomFont}, SupportFiles[{Name,
//   Size, Crc}]
// The catalog sections follow the support files in the package and in this reading; their keys
// are in vantroit/writer/CatalogReport.h (a package built without a catalog has none).
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "package/PackageFile.h"

namespace vantroit {

using TJson = nlohmann::ordered_json;

// Reads the package at path (volumes beside it) with the given files; a damaged package raises
// the readers' errors (vantro::Exception and its kinds).
TJson InspectPackage(const std::string& path, vantro::TPackageFileSystem& files);

// `vantroit list`: every file, shortcut and Internet shortcut the package installs, one line
// each in package order, its fields separated by tabs: the destination path (the folders' names
// as stored, placeholders and all, "\" between them), the size in bytes ("-" for a shortcut), the
// component's name, and where it comes from ("stored file 3 demo.exe", "support file
// readme.txt", "shortcut to demo.exe", "Internet shortcut to https://..."). Takes what
// InspectPackage gives.
std::string ListInstalledFiles(const TJson& inspected);

}  // namespace vantroit
