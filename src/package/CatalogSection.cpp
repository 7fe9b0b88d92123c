#include "package/CatalogSection.h"

#include "package/PackageFormat.h"
#include "shared/ByteWriter.h"
#include "shared/Exceptions.h"

namespace vantro {

void RaiseDamagedPackage(const std::string& what) {
  throw EPackageError("The package is damaged: " + what + ".");
}

std::string ComponentName(size_t number) { return "component " + std::to_string(number); }

void CheckFileNumber(uint16_t number, size_t fileCount, const std::string& where) {
  if (number >= fileCount)
    RaiseDamagedPackage(where + " names file number " + std::to_string(number) +
                        ", but the package has " + std::to_string(fileCount) + " files");
}

void AppendShortText(std::string& out, std::string_view text, std::string_view field) {
  if (text.size() > kMaxShortText)
    throw EConvertError("The " + std::string(field) + " \"" + std::string(text) +
                        "\" is longer than " + std::to_string(kMaxShortText) + " bytes");
  AppendByte(out, static_cast<uint8_t>(text.size()));
  out += text;
}

void AppendMarkedText(std::string& out, std::string_view text, std::string_view field) {
  if (text.find(kFieldEndMark) != std::string_view::npos)
    throw EConvertError("The " + std::string(field) + " \"" + std::string(text) +
                        "\" holds the character 12, which ends it");
  out += text;
  out += kFieldEndMark;
}

}  // namespace vantro
