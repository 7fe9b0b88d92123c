// `vantroit extract`: writes every file of a package into a folder. The support files lie under
// their names; a stored file goes into the folder path of its first file entry in the component
// trees (component order, a folder's entries before its subfolders), the top-level folder's
// stored name (say "%APPFOLDER%\Help") taken as folders; stored files that no folder installs
// (the uninstaller among them) lie under their names.
//
// All or nothing. Nothing is written before every name is checked (ExtractPath), no two files
// share a path and nothing is in the way: a file already there (unless force), a folder where a
// file goes, a link anywhere below the target. Then each file is written under its part name
// (NAME.vantroit-part), never beyond the size the file table gives, and checked against that size
// and its CRC; only when every file is whole are the part files renamed to their names (a
// replaced file is set aside as NAME.vantroit-old until all are in place). Any failure removes
// every part file and every folder the extraction made and puts back what it set aside, so the
// target is as it was, and the error names the file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "package/PackageFile.h"
#include "vantroit/writer/ExtractTarget.h"

namespace vantroit {

// The path of a package file below the target folder (UTF-8, '/' between levels): the names of
// its folders, the top-level folder first, then its own name, all as the package stores them
// (Windows-1252). In every name "\" and "/" both separate levels, and every level must be one that
// Windows keeps as it is given and that stays below the target: not empty, "." or "..", no drive
// or stream (":"), no character Windows forbids in names or control character, no trailing dot or
// blank, no device name (CON, nul.txt). A folder's name may end in a separator ("%APPFOLDER%\"
// is "%APPFOLDER%"). Raises vantro::EPackageError naming the name and why, ending "; nothing was
// extracted".
std::string ExtractPath(const std::vector<std::string>& folders, std::string_view file);

// Returns the paths written, relative to target ('/' between folders), in package order.
std::vector<std::string> ExtractPackage(const std::string& package, const std::string& target,
                                        vantro::TPackageFileSystem& files, bool force);
// The same into a target reached through the given calls.
std::vector<std::string> ExtractPackage(const std::string& package, TExtractTarget& target,
                                        vantro::TPackageFileSystem& files, bool force);

}  // namespace vantroit
