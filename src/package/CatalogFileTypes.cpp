#include "package/CatalogFileTypes.h"

#include "package/CatalogSection.h"
#include "package/unZLIB.h"
#include "shared/ByteReader.h"
#include "shared/ByteWriter.h"
#include "shared/Exceptions.h"

namespace vantro {

TFileTypesSection DecodeFileTypes(TPlainReader& package, size_t fileCount) {
  TFileTypesSection section;
  const std::string bytes = ReadCompressedString(package, kCatalogBlock);
  if (bytes.empty()) return section;
  TByteReader fields(bytes, "a file type record");
  section.Register = fields.Byte("register flag") != 0;
  while (!fields.AtEnd()) {
    TFileTypeRecord& type = section.Types.emplace_back();
    type.Description = fields.Until(kFieldEndMark, "description");
    type.Extension = fields.Until(kFieldEndMark, "extension");
    const std::string where = "the file type " + type.Extension;
    type.IconFile = fields.UInt16("icon file");
    if (type.IconFile != kNoFile) CheckFileNumber(type.IconFile, fileCount, "the icon of " + where);
    type.IconIndex = fields.Byte("icon index");
    const size_t actionCount = fields.Byte("action count");
    for (size_t i = 0; i < actionCount; ++i) {
      TFileTypeActionRecord& action = type.Actions.emplace_back();
      action.Verb = fields.Until(kFieldEndMark, "verb");
      action.Program = fields.UInt16("program");
      if (action.Program != kNoFile)
        CheckFileNumber(action.Program, fileCount, "the verb " + action.Verb + " of " + where);
      action.Arguments = fields.Until(kFieldEndMark, "arguments");
    }
  }
  return section;
}

std::string EncodeFileTypes(const TFileTypesSection& section) {
  std::string text;
  AppendByte(text, section.Register ? 1 : 0);
  for (const TFileTypeRecord& type : section.Types) {
    AppendMarkedText(text, type.Description, "file type description");
    AppendMarkedText(text, type.Extension, "file type extension");
    AppendUInt16(text, type.IconFile);
    AppendByte(text, type.IconIndex);
    if (type.Actions.size() > 255)
      throw EConvertError("The file type " + type.Extension + " has more than 255 verbs");
    AppendByte(text, static_cast<uint8_t>(type.Actions.size()));
    for (const TFileTypeActionRecord& action : type.Actions) {
      AppendMarkedText(text, action.Verb, "verb");
      AppendUInt16(text, action.Program);
      AppendMarkedText(text, action.Arguments, "verb arguments");
    }
  }
  return CompressedString(text);
}

}  // namespace vantro
