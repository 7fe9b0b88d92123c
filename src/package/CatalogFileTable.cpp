#include "package/CatalogFileTable.h"

#include "package/CatalogSection.h"
#include "package/unZLIB.h"
#include "shared/ByteWriter.h"
#include "shared/Exceptions.h"
#include "shared/TextLines.h"

namespace vantro {

TFileTable DecodeFileTable(TPlainReader& package, size_t extractedCount) {
  TFileTable table;
  table.FileNames = SplitTextLines(ReadCompressedString(package, kCatalogBlock));
  table.ExtractedCount = extractedCount;
  const size_t count = table.FileCount();
  // Numbers are 16 bits and FFFF stands for no file.
  if (count > kMaxFiles)
    RaiseDamagedPackage("the file table has " + std::to_string(count) + " files, more than " +
                        std::to_string(kMaxFiles));
  // The last file is the uninstaller, which every package carries.
  if (count == 0) RaiseDamagedPackage("the file table names no files, not even the uninstaller");
  // Check the tables against the bytes present before allocating them.
  if (static_cast<uint64_t>(package.BytesLeft()) < count * uint64_t(kFileTableBytesPerFile) ||
      package.BytesLeft() < 0)
    RaiseDamagedPackage("the file table of " + std::to_string(count) + " files is cut short");
  table.FileOffsets.assign(count, 0);
  table.FileDates.assign(count, 0);
  table.FileVersions.assign(count, {});
  table.FileSizes.assign(count, 0);
  table.FileCrcs.assign(count, 0);
  for (int32_t& offset : table.FileOffsets) offset = package.ReadInt32();
  for (uint32_t& date : table.FileDates) date = static_cast<uint32_t>(package.ReadInt32());
  for (TFileVersion& version : table.FileVersions) {
    version.Low = static_cast<uint32_t>(package.ReadInt32());
    version.High = static_cast<uint32_t>(package.ReadInt32());
  }
  for (uint32_t& size : table.FileSizes) size = static_cast<uint32_t>(package.ReadInt32());
  for (uint32_t& crc : table.FileCrcs) crc = static_cast<uint32_t>(package.ReadInt32());
  return table;
}

std::string EncodeFileTable(const TFileTable& table) {
  const size_t count = table.FileCount();
  if (count > kMaxFiles)
    throw EConvertError("A package holds at most " + std::to_string(kMaxFiles) + " files, not " +
                        std::to_string(count));
  if (table.FileOffsets.size() != count || table.FileDates.size() != count ||
      table.FileVersions.size() != count || table.FileSizes.size() != count ||
      table.FileCrcs.size() != count)
    throw Exception("The file table of " + std::to_string(count) +
                    " files has tables of other lengths");
  std::string names;
  for (const std::string& name : table.FileNames) {
    // The names are one text, a line each, which a zero byte would end.
    if (name.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
      throw EConvertError("The stored file name \"" + name +
                          "\" holds a line break or a zero byte");
    names += name + "\r\n";
  }
  std::string out = CompressedString(names);
  for (const int32_t offset : table.FileOffsets) AppendInt32(out, offset);
  for (const uint32_t date : table.FileDates) AppendUInt32(out, date);
  for (const TFileVersion& version : table.FileVersions) {
    AppendUInt32(out, version.Low);
    AppendUInt32(out, version.High);
  }
  for (const uint32_t size : table.FileSizes) AppendUInt32(out, size);
  for (const uint32_t crc : table.FileCrcs) AppendUInt32(out, crc);
  return out;
}

}  // namespace vantro
