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

}  // namespace vantroit
