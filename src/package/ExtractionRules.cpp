#include "package/ExtractionRules.h"

#include "shared/Exceptions.h"
#include "shared/Format.h"
#include "shared/VantroTypes.h"

namespace vantro {

namespace {

// Position of the last "." of a file name (no folder part), or npos.
size_t LastDot(const std::string& fileName) { return fileName.rfind('.'); }

}  // namespace

std::string SupportFilePath(const std::string& tempFolder, const std::string& name,
                            const std::function<bool(const std::string&)>& taken) {
  // The system takes "/" for a folder separator as well as "\\".
  const std::string fileName = name.substr(FolderPartLength(name, "\\/:"));
  if (fileName.empty() || fileName == "." || fileName == "..")
    throw EPackageError("The setup package names a support file without a file name: '" + name +
                        "'");
  std::string path = tempFolder + fileName;
  if (!taken(path)) return path;
  const size_t dot = LastDot(fileName);
  const std::string stem = tempFolder + fileName.substr(0, dot);
  const std::string extension = dot == std::string::npos ? std::string() : fileName.substr(dot);
  for (int64_t number = 2;; ++number) {
    path = stem + std::to_string(number) + extension;
    if (!taken(path)) return path;
  }
}

std::string SupportFileError(const std::string& path, const std::string& reason) {
  return "An error occurred while trying to extract " + path + " from the setup package:\r" +
         reason;
}

std::string StoredFileReadError(const TUITexts& texts, const std::string& target,
                                const std::string& publisherLine) {
  return texts.Format(UITextReadFailed, ExtractFileName(target), publisherLine) + "\r\r" +
         texts.Text(UITextErrorClosingLine);
}

std::string StoredFileWriteError(const TUITexts& texts, const std::string& target) {
  return texts.Format(UITextWriteFailed, target) + "\r\r" + texts.Text(UITextErrorClosingLine);
}

std::string FolderError(const TUITexts& texts, const std::string& folder,
                        const std::string& reason) {
  return texts.Format(UITextFolderFailed, folder) + "  (" + reason + ")\r\r" +
         texts.Text(UITextErrorClosingLine);
}

}  // namespace vantro
