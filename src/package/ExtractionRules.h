// The portable rules of extraction: where a support file goes in the temporary folder, and the
// texts of the errors the extraction routines raise, built from the package's UI texts. The file
// operations themselves are in package/win32/Extraction.h.
#pragma once

#include <functional>
#include <string>

#include "package/UITexts.h"

namespace vantro {

// The path a support file is extracted to: tempFolder (ending in "\") + the file name part of
// name. When taken(path) says that path is in use, a number from 2 upwards goes before the last
// "." of the file name (readme2.txt, readme3.txt, ...), or at its end when the name has no "."
// (README2), until a free path is found. Only the file name part of a package's name is used (the
// part after its last "\\", "/" or ":"), so that no name can place a file outside the temporary
// folder; a name without one (or one that is "." or "..") raises EPackageError.
std::string SupportFilePath(const std::string& tempFolder, const std::string& name,
                            const std::function<bool(const std::string&)>& taken);

// "An error occurred while trying to extract <path> from the setup package:\r<reason>".
std::string SupportFileError(const std::string& path, const std::string& reason);
// UI text 72 with the target's file name and the publisher line, "\r\r", UI text 70.
std::string StoredFileReadError(const TUITexts& texts, const std::string& target,
                                const std::string& publisherLine);
// UI text 73 with the target path, "\r\r", UI text 70.
std::string StoredFileWriteError(const TUITexts& texts, const std::string& target);
// UI text 74 with the folder path, "  (", the reason, ")\r\r", UI text 70.
std::string FolderError(const TUITexts& texts, const std::string& folder,
                        const std::string& reason);

}  // namespace vantro
