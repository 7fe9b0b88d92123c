// The file version of a Windows program or DLL, read from the fixed file information of its
// version resource, without the Windows API: vantroit runs on Linux too. The program's headers
// are read by vantroit/writer/ProgramFile.h; data directory 2 leads to the resources:
//   resources         directory type 16 (RT_VERSION) -> first name -> first language -> data
//   VS_VERSIONINFO    wLength, wValueLength, wType, L"VS_VERSION_INFO", padding, then
//                     VS_FIXEDFILEINFO: signature FEEF04BD, struct version, FileVersionMS,
//                     FileVersionLS, ...
#pragma once

#include <optional>
#include <string_view>

#include "package/CatalogFileTable.h"

namespace vantroit {

// The version of the file's bytes, or nothing when they are not a PE file with a version
// resource. Damaged files give nothing; every offset is checked against the bytes present.
std::optional<vantro::TFileVersion> ReadVersionResource(std::string_view file);

}  // namespace vantroit
