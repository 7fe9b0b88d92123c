#include "vantroit/writer/VersionResource.h"

#include <cstdint>

namespace vantroit {

namespace {

class TBytes {
 public:
  explicit TBytes(std::string_view bytes) : Bytes(bytes) {}
  bool Has(uint64_t offset, uint64_t count) const {
    return offset <= Bytes.size() && count <= Bytes.size() - offset;
  }
  std::optional<uint32_t> U16(uint64_t offset) const {
    if (!Has(offset, 2)) return std::nullopt;
    return uint32_t(uint8_t(Bytes[offset])) | uint32_t(uint8_t(Bytes[offset + 1])) << 8;
  }
  std::optional<uint32_t> U32(uint64_t offset) const {
    if (!Has(offset, 4)) return std::nullopt;
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | uint8_t(Bytes[offset + uint64_t(i)]);
    return value;
  }

 private:
  std::string_view Bytes;
};

constexpr uint32_t kVersionType = 16;
constexpr uint32_t kFixedSignature = 0xFEEF04BD;

}  // namespace

std::optional<vantro::TFileVersion> ReadVersionResource(std::string_view file) {
  const TBytes bytes(file);
  if (file.size() < 0x40 || file[0] != 'M' || file[1] != 'Z') return std::nullopt;
  const auto peOffset = bytes.U32(0x3C);
  if (!peOffset || bytes.U32(*peOffset) != 0x00004550u) return std::nullopt;
  const uint64_t coff = uint64_t(*peOffset) + 4;
  const auto sectionCount = bytes.U16(coff + 2);
  const auto optionalSize = bytes.U16(coff + 16);
  const uint64_t optional = coff + 20;
  const auto magic = bytes.U16(optional);
  if (!sectionCount || !optionalSize || !magic) return std::nullopt;
  const bool pe32Plus = *magic == 0x20B;
  if (!pe32Plus && *magic != 0x10B) return std::nullopt;
  const auto directoryCount = bytes.U32(optional + (pe32Plus ? 108 : 92));
  if (!directoryCount || *directoryCount < 3) return std::nullopt;
  const uint64_t resourceDirectory = optional + (pe32Plus ? 112 : 96) + 2 * 8;
  if (resourceDirectory + 8 > optional + *optionalSize) return std::nullopt;
  const auto resourceRva = bytes.U32(resourceDirectory);
  if (!resourceRva || *resourceRva == 0) return std::nullopt;

  // Maps a virtual address to its place in the file through the section table.
  const uint64_t sections = optional + *optionalSize;
  const auto fileOffset = [&](uint32_t rva) -> std::optional<uint64_t> {
    for (uint32_t i = 0; i < *sectionCount; ++i) {
      const uint64_t section = sections + uint64_t(i) * 40;
      const auto virtualSize = bytes.U32(section + 8);
      const auto virtualAddress = bytes.U32(section + 12);
      const auto rawSize = bytes.U32(section + 16);
      const auto rawPointer = bytes.U32(section + 20);
      if (!virtualSize || !virtualAddress || !rawSize || !rawPointer) return std::nullopt;
      const uint32_t extent = *virtualSize > *rawSize ? *virtualSize : *rawSize;
      if (rva >= *virtualAddress && uint64_t(rva) < uint64_t(*virtualAddress) + extent) {
        const uint64_t delta = rva - *virtualAddress;
        if (delta >= *rawSize) return std::nullopt;
        return uint64_t(*rawPointer) + delta;
      }
    }
    return std::nullopt;
  };
  const auto root = fileOffset(*resourceRva);
  if (!root) return std::nullopt;

  // One level of the resource tree: the entry with the given id, or the first entry when id is
  // empty. Subdirectory offsets are relative to the root and flagged by the high bit.
  const auto entry = [&](uint64_t directory,
                         std::optional<uint32_t> id) -> std::optional<uint32_t> {
    const auto named = bytes.U16(directory + 12);
    const auto ids = bytes.U16(directory + 14);
    if (!named || !ids) return std::nullopt;
    for (uint32_t i = 0; i < *named + *ids; ++i) {
      const uint64_t at = directory + 16 + uint64_t(i) * 8;
      const auto name = bytes.U32(at);
      const auto target = bytes.U32(at + 4);
      if (!name || !target) return std::nullopt;
      if (!id || (i >= *named && *name == *id)) return *target;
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
  const auto dataRva = bytes.U32(dataEntry);
  const auto dataSize = bytes.U32(dataEntry + 4);
  if (!dataRva || !dataSize) return std::nullopt;
  const auto data = fileOffset(*dataRva);
  if (!data || !bytes.Has(*data, *dataSize)) return std::nullopt;

  // The fixed information follows the key L"VS_VERSION_INFO" at the next 4-byte boundary.
  const uint64_t fixed = *data + 40;
  if (fixed + 16 > *data + *dataSize || bytes.U32(fixed) != kFixedSignature) return std::nullopt;
  const auto versionMs = bytes.U32(fixed + 8);
  const auto versionLs = bytes.U32(fixed + 12);
  if (!versionMs || !versionLs) return std::nullopt;
  vantro::TFileVersion version;
  version.High = *versionMs;
  version.Low = *versionLs;
  return version;
}

}  // namespace vantroit
