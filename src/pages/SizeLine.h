// The size line of the components page: the bytes the selection installs, in kB, MB or GB with
// the user's decimal separator, and the share of the Program Files drive's free space it takes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantro {

// What the percentage is computed against when the drive cannot be asked, and the most any
// drive counts for.
inline constexpr int64_t kFreeSpaceCeiling = 2147483647;

// The free space the percentage is computed against: the drive's free bytes, at most the
// ceiling; the ceiling when the query failed.
int64_t FreeSpaceForPercentage(std::optional<uint64_t> freeBytes);

// The size's share of the free space in whole percent (truncated); 999 when the free space is
// 100 bytes or less.
int64_t SizePercentage(int64_t size, int64_t freeSpace);

// "1.50 MB": above 1073741824 bytes in GB, above 1048576 in MB, else in kB, with two decimals
// and the given decimal separator.
std::string SizeText(int64_t size, std::string_view decimalSeparator);

// Above this percentage the line warns (red and bold).
inline constexpr int64_t kSizeWarningPercentage = 90;

struct TSizeLine {
  std::string Caption;
  bool Warning = false;
};

// The line from its UI text (a "%s" for the size text, then a "%d" for the percentage).
TSizeLine SizeLine(std::string_view uiText, int64_t size, std::optional<uint64_t> freeBytes,
                   std::string_view decimalSeparator);

}  // namespace vantro
