#include "vantroit/writer/VersionResource.h"

#include <cstdint>

#include "vantroit/writer/ProgramFile.h"

namespace vantroit {

namespace {

constexpr uint32_t kVersionType = 16;
constexpr uint32_t kFixedSignature = 0xFEEF04BD;

std::optional<vantro::TFileVersion> FindVersion(const TProgramFile& program) {
  if (program.Directories.size() <= TProgramFile::ResourceDirectory) return std::nullopt;
  const uint32_t resourceRva = program.Directories[TProgramFile::ResourceDirectory].Address;
  if (resourceRva == 0) return std::nullopt;
  const auto root = program.FileOffset(resourceRva);
  if (!root) return std::nullopt;

  // One level of the resource tree: the entry with the given id, or the first entry when id is
  // empty. Subdirectory offsets are relative to the root and flagged by the high bit.
  const auto entry = [&](uint64_t directory,
                         std::optional<uint32_t> id) -> std::optional<uint32_t> {
    const uint32_t named = program.UInt16At(directory + 12, "named entry count");
    const uint32_t ids = program.UInt16At(directory + 14, "id entry count");
    for (uint32_t i = 0; i < named + ids; ++i) {
      const uint64_t at = directory + 16 + uint64_t(i) * 8;
      const uint32_t name = program.UInt32At(at, "entry name");
      const uint32_t target = program.UInt32At(at + 4, "entry target");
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
  const uint32_t dataRva = program.UInt32At(dataEntry, "version data address");
  const uint32_t dataSize = program.UInt32At(dataEntry + 4, "version data size");
  const auto data = program.FileOffset(dataRva);
  if (!data) return std::nullopt;
  program.Need(*data, dataSize, "version data");

  // The fixed information follows the key L"VS_VERSION_INFO" at the next 4-byte boundary.
  const uint64_t fixed = *data + 40;
  if (fixed + 16 > *data + dataSize ||
      program.UInt32At(fixed, "fixed signature") != kFixedSignature)
    return std::nullopt;
  vantro::TFileVersion version;
  version.High = program.UInt32At(fixed + 8, "FileVersionMS");
  version.Low = program.UInt32At(fixed + 12, "FileVersionLS");
  return version;
}

}  // namespace

std::optional<vantro::TFileVersion> ReadVersionResource(std::string_view file) {
  // Any offset beyond the bytes raises from the reader: the file then has no version to give.
  try {
    return FindVersion(TProgramFile(file));
  } catch (const EProgramFileError&) {
    return std::nullopt;
  }
}

}  // namespace vantroit
