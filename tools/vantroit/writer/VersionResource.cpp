#include "vantroit/writer/VersionResource.h"

#include <cstdint>

#include "shared/ByteReader.h"
#include "shared/Exceptions.h"

namespace vantroit {

namespace {

constexpr uint32_t kVersionType = 16;
constexpr uint32_t kFixedSignature = 0xFEEF04BD;

std::optional<vantro::TFileVersion> FindVersion(const vantro::TByteReader& bytes) {
  if (bytes.Size() < 0x40 || bytes.UInt16At(0, "MZ signature") != 0x5A4D) return std::nullopt;
  const uint32_t peOffset = bytes.UInt32At(0x3C, "PE header offset");
  if (bytes.UInt32At(peOffset, "PE signature") != 0x00004550u) return std::nullopt;
  const uint64_t coff = uint64_t(peOffset) + 4;
  const uint32_t sectionCount = bytes.UInt16At(coff + 2, "section count");
  const uint32_t optionalSize = bytes.UInt16At(coff + 16, "optional header size");
  const uint64_t optional = coff + 20;
  const uint32_t magic = bytes.UInt16At(optional, "optional header magic");
  const bool pe32Plus = magic == 0x20B;
  if (!pe32Plus && magic != 0x10B) return std::nullopt;
  const uint32_t directoryCount =
      bytes.UInt32At(optional + (pe32Plus ? 108 : 92), "directory count");
  if (directoryCount < 3) return std::nullopt;
  const uint64_t resourceDirectory = optional + (pe32Plus ? 112 : 96) + 2 * 8;
  if (resourceDirectory + 8 > optional + optionalSize) return std::nullopt;
  const uint32_t resourceRva = bytes.UInt32At(resourceDirectory, "resource directory");
  if (resourceRva == 0) return std::nullopt;

  // Maps a virtual address to its place in the file through the section table.
  const uint64_t sections = optional + optionalSize;
  const auto fileOffset = [&](uint32_t rva) -> std::optional<uint64_t> {
    for (uint32_t i = 0; i < sectionCount; ++i) {
      const uint64_t section = sections + uint64_t(i) * 40;
      const uint32_t virtualSize = bytes.UInt32At(section + 8, "section size");
      const uint32_t virtualAddress = bytes.UInt32At(section + 12, "section address");
      const uint32_t rawSize = bytes.UInt32At(section + 16, "section raw size");
      const uint32_t rawPointer = bytes.UInt32At(section + 20, "section raw offset");
      const uint32_t extent = virtualSize > rawSize ? virtualSize : rawSize;
      if (rva >= virtualAddress && uint64_t(rva) < uint64_t(virtualAddress) + extent) {
        const uint64_t delta = rva - virtualAddress;
        if (delta >= rawSize) return std::nullopt;
        return uint64_t(rawPointer) + delta;
      }
    }
    return std::nullopt;
  };
  const auto root = fileOffset(resourceRva);
  if (!root) return std::nullopt;

  // One level of the resource tree: the entry with the given id, or the first entry when id is
  // empty. Subdirectory offsets are relative to the root and flagged by the high bit.
  const auto entry = [&](uint64_t directory,
                         std::optional<uint32_t> id) -> std::optional<uint32_t> {
    const uint32_t named = bytes.UInt16At(directory + 12, "named entry count");
    const uint32_t ids = bytes.UInt16At(directory + 14, "id entry count");
    for (uint32_t i = 0; i < named + ids; ++i) {
      const uint64_t at = directory + 16 + uint64_t(i) * 8;
      const uint32_t name = bytes.UInt32At(at, "entry name");
      const uint32_t target = bytes.UInt32At(at + 4, "entry target");
      if (!id || (i >= named && name == *id)) return target;
    }
    return std::nullopt;
  };
  const auto typeEntry = entry(*root, kVersionType);
  if (!typeEntry || !(*typeEntry & 0x80000000u)) return std::nullopt;
  const auto nameEntry = entry(*root + (*typeEntry & 0x7FFFFFFFu), std::nullopt);
  if (!nameEntry || !(*nameEntry & 0x80000000u)) return std::nullopt;
  const auto languageEntry = entry(*root + (*nameEntry & 0x7FFFFFFFu), std::nullopt);
  if (!languageEntry || (*languageEntry & 0x80000000u)) return std::nullopt;
  const uint64_t dataEntry = *root + *languageEntry;
  const uint32_t dataRva = bytes.UInt32At(dataEntry, "version data address");
  const uint32_t dataSize = bytes.UInt32At(dataEntry + 4, "version data size");
  const auto data = fileOffset(dataRva);
  if (!data) return std::nullopt;
  bytes.Need(*data, dataSize, "version data");

  // The fixed information follows the key L"VS_VERSION_INFO" at the next 4-byte boundary.
  const uint64_t fixed = *data + 40;
  if (fixed + 16 > *data + dataSize || bytes.UInt32At(fixed, "fixed signature") != kFixedSignature)
    return std::nullopt;
  vantro::TFileVersion version;
  version.High = bytes.UInt32At(fixed + 8, "FileVersionMS");
  version.Low = bytes.UInt32At(fixed + 12, "FileVersionLS");
  return version;
}

}  // namespace

std::optional<vantro::TFileVersion> ReadVersionResource(std::string_view file) {
  // Any offset beyond the bytes raises from the reader: the file then has no version to give.
  try {
    return FindVersion(vantro::TByteReader(file, "a program file"));
  } catch (const vantro::EPackageError&) {
    return std::nullopt;
  }
}

}  // namespace vantroit
