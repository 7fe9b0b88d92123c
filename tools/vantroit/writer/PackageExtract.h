// `vantroit extract`: writes every file of a package into a folder. The support files lie flat
// under their names; a stored file goes into the folder path of its first file entry in the
// component trees (component order, a folder's entries before its subfolders), the top-level
// folder's stored name (say "%APPFOLDER%\Help") taken as folders; stored files that no folder
// installs (the uninstaller among them) lie flat.
//
// Nothing is written before every name is checked: a name that would leave the target folder
// ("..", a root, a drive letter, a separator inside a name), two files for one path, or a file
// already there (unless force) raise an error and write nothing. Each file is written under a
// temporary name and renamed once its size and CRC are right, so a damaged package names the
// file that failed and leaves no partial file under its name.
#pragma once

#include <string>
#include <vector>

#include "package/PackageFile.h"

namespace vantroit {

// Returns the paths written, relative to target ('/' between folders), in package order.
std::vector<std::string> ExtractPackage(const std::string& package, const std::string& target,
                                        vantro::TPackageFileSystem& files, bool force);

}  // namespace vantroit
