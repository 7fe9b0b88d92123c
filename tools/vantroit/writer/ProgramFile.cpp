/*
 * Reads the headers of a PE image out of a string view and maps its virtual addresses to file
 * offsets. The constructor walks the chain from the DOS header to the section table, and each
 * offset it follows has been checked first, so a damaged file ends in EProgramFileError.
 * ExportedNames then works on the directories and sections the constructor filled in, with
 * FileOffset as the bridge from an address to the bytes. The bytes are borrowed, not copied.
 */
#include "vantroit/writer/ProgramFile.h"

#include <algorithm>
#include <string>

#include "shared/ByteReader.h"

namespace vantroit {

namespace {

constexpr uint32_t kLfanewOffset = 60;
// The last four of these bytes, 60..63, are e_lfanew, so a file of this size can be asked for the
// PE header's offset.
constexpr uint32_t kDosHeaderSize = 64;
constexpr uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr uint16_t kMzSignature = 0x5A4D;      // "MZ"
constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;  // a 64-bit program

}  // namespace

void TProgramFile::Need(uint64_t offset, uint64_t count, std::string_view field) const {
  // Subtracts instead of adding, since offset + count could wrap. With 100 bytes, offset 98 and
  // count 4, the first test holds but 4 exceeds the 2 bytes left, so it raises.
  if (offset <= Bytes.size() && count <= Bytes.size() - offset) return;
  throw EProgramFileError("its " + std::string(field) + " is cut short (it needs " +
                          std::to_string(count) + " bytes at offset " + std::to_string(offset) +
                          ", the file holds " + std::to_string(Bytes.size()) + ")");
}

uint16_t TProgramFile::UInt16At(uint64_t offset, std::string_view field) const {
  Need(offset, 2, field);
  return vantro::LoadUInt16(reinterpret_cast<const unsigned char*>(Bytes.data()) + offset);
}

uint32_t TProgramFile::UInt32At(uint64_t offset, std::string_view field) const {
  Need(offset, 4, field);
  return vantro::LoadUInt32(reinterpret_cast<const unsigned char*>(Bytes.data()) + offset);
}

TProgramFile::TProgramFile(std::string_view bytes) : Bytes(bytes) {
  if (bytes.size() < kDosHeaderSize || UInt16At(0, "DOS header") != kMzSignature)
    throw EProgramFileError("no MZ header");
  HeaderOffset = UInt32At(kLfanewOffset, "DOS header");
  // The sum is taken in 64 bits because e_lfanew may lie close to 2^32. Testing the size here
  // gives a file that is no program this message instead of "cut short".
  if (uint64_t(HeaderOffset) + 4 > bytes.size() ||
      UInt32At(HeaderOffset, "PE signature") != kPeSignature)
    throw EProgramFileError("no PE header at the offset e_lfanew gives, " +
                            std::to_string(HeaderOffset));
  const uint64_t fileHeader = uint64_t(HeaderOffset) + 4;
  Need(fileHeader, FileHeaderSize, "file header");
  Machine = UInt16At(fileHeader, "machine");
  const uint32_t sectionCount = UInt16At(fileHeader + 2, "section count");
  OptionalSize = UInt16At(fileHeader + 16, "optional header size");
  Characteristics = UInt16At(fileHeader + 18, "characteristics");
  OptionalHeader = static_cast<uint32_t>(fileHeader + FileHeaderSize);
  // The fields up to the directory count of a 32-bit program, which every program has.
  if (OptionalSize < 96)
    throw EProgramFileError("its optional header is cut short (SizeOfOptionalHeader " +
                            std::to_string(OptionalSize) + ")");
  // Cannot overflow: both 16-bit counts at 65535 give 2686959. The check after it covers the
  // optional header and section table as a whole.
  HeaderSize = 4 + FileHeaderSize + OptionalSize + sectionCount * SectionSize;
  Need(HeaderOffset, HeaderSize, "section table");

  const uint16_t magic = UInt16At(OptionalHeader, "optional header magic");
  if (magic != kPe32Magic && magic != kPe32PlusMagic)
    throw EProgramFileError("its optional header has the unknown magic " + std::to_string(magic));
  Pe32Plus = magic == kPe32PlusMagic;
  SizeOfHeaders = UInt32At(OptionalHeader + 60, "SizeOfHeaders");
  // The directory count is the four bytes just before the directories, at 92 or 108. A 64-bit
  // program therefore needs more than the 96 bytes tested above.
  const uint32_t directories = Pe32Plus ? 112 : 96;
  if (OptionalSize < directories)
    throw EProgramFileError("its optional header is cut short before its data directories");
  // The count in the file is cut to the entries that fit: an OptionalSize of 224 in a 32-bit
  // program leaves (224 - 96) / 8 = 16.
  const uint32_t count =
      std::min<uint32_t>(UInt32At(OptionalHeader + directories - 4, "directory count"),
                         (OptionalSize - directories) / 8);
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t at = uint64_t(OptionalHeader) + directories + 8 * i;
    Directories.push_back({UInt32At(at, "data directory"), UInt32At(at + 4, "data directory")});
  }
  const uint64_t table = uint64_t(OptionalHeader) + OptionalSize;
  for (uint32_t i = 0; i < sectionCount; ++i) {
    const uint64_t at = table + uint64_t(i) * SectionSize;
    TSection& section = Sections.emplace_back();
    section.VirtualSize = UInt32At(at + 8, "section table");
    section.VirtualAddress = UInt32At(at + 12, "section table");
    section.RawSize = UInt32At(at + 16, "section table");
    section.RawOffset = UInt32At(at + 20, "section table");
  }
}

std::vector<std::string> TProgramFile::ExportedNames() const {
  std::vector<std::string> names;
  if (Directories.size() <= ExportDirectory || Directories[ExportDirectory].Address == 0)
    return names;
  const std::optional<uint64_t> directory = FileOffset(Directories[ExportDirectory].Address);
  if (!directory) throw EProgramFileError("its export directory lies outside its sections");
  const uint32_t count = UInt32At(*directory + 24, "export directory");
  const uint32_t tableAddress = UInt32At(*directory + 32, "export directory");
  // Tested before the table's address is resolved, so a directory without names may hold any
  // address there.
  if (count == 0) return names;
  const std::optional<uint64_t> table = FileOffset(tableAddress);
  if (!table) throw EProgramFileError("its export name table lies outside its sections");
  // Checks the whole array once, in 64 bits, so an absurd count fails before the loop starts.
  Need(*table, uint64_t(count) * 4, "export name table");
  for (uint32_t i = 0; i < count; ++i) {
    const std::optional<uint64_t> name = FileOffset(UInt32At(*table + 4 * i, "export name"));
    if (!name) throw EProgramFileError("an export name lies outside its sections");
    // FileOffset does not compare its result with the file's length; a start past the end finds
    // nothing and raises here too.
    const size_t end = Bytes.find('\0', *name);
    if (end == std::string_view::npos) throw EProgramFileError("an export name has no end");
    names.emplace_back(Bytes.substr(*name, end - *name));
  }
  return names;
}

std::optional<uint64_t> TProgramFile::FileOffset(uint32_t address) const {
  for (const TSection& section : Sections) {
    // Either size may be the larger: raw data is padded in the file, and a section may be longer
    // in memory than on disk.
    const uint32_t extent = std::max(section.VirtualSize, section.RawSize);
    if (address >= section.VirtualAddress &&
        uint64_t(address) < uint64_t(section.VirtualAddress) + extent) {
      const uint64_t delta = address - section.VirtualAddress;
      // This part of the section exists only in memory. With VirtualAddress 0x1000, VirtualSize
      // 0x1800, RawSize 0x1000 and RawOffset 0x400, address 0x1200 gives 0x600, but 0x2200 gives
      // nothing.
      if (delta >= section.RawSize) return std::nullopt;
      return uint64_t(section.RawOffset) + delta;
    }
  }
  return std::nullopt;
}

}  // namespace vantroit
