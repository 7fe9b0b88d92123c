// The limits the package format sets on what vantroit stores. Sizes and offsets in the file
// table and the stored files' headers are signed 32-bit numbers, and offsets count through all
// volumes as one sequence, so volumes do not lift them.
#pragma once

#include <cstdint>
#include <string>

namespace vantroit {

inline constexpr int64_t MaxStoredFileSize = INT32_MAX;  // bytes of one file, 2 GiB - 1
inline constexpr int64_t MaxPackageSize = INT32_MAX;     // the last byte's offset + 1

// Why a file of size bytes cannot be stored, or "" when it can.
inline std::string StoredSizeFault(int64_t size) {
  if (size >= 0 && size <= MaxStoredFileSize) return {};
  return std::to_string(size) + " bytes; a package stores files of at most " +
         std::to_string(MaxStoredFileSize) +
         " bytes (2 GiB - 1), since its sizes are signed 32-bit numbers";
}

// Why a package whose bytes would run to end (exclusive) cannot be written, or "".
inline std::string PackageSizeFault(int64_t end) {
  if (end <= MaxPackageSize) return {};
  return "the package would take " + std::to_string(end) + " bytes; its offsets reach " +
         std::to_string(MaxPackageSize) + " bytes (2 GiB - 1) at most, volumes included";
}

}  // namespace vantroit
