#include "pages/SizeLine.h"

#include <charconv>

#include "shared/Format.h"

namespace vantro {

int64_t FreeSpaceForPercentage(std::optional<uint64_t> freeBytes) {
  // A 32-bit count of free bytes went negative, or wrapped to a small number, on any drive
  // with more than 2 GB free; such drives count as the ceiling.
  if (!freeBytes || *freeBytes > static_cast<uint64_t>(kFreeSpaceCeiling)) return kFreeSpaceCeiling;
  return static_cast<int64_t>(*freeBytes);
}

int64_t SizePercentage(int64_t size, int64_t freeSpace) {
  return freeSpace > 100 ? size / (freeSpace / 100) : 999;
}

std::string SizeText(int64_t size, std::string_view decimalSeparator) {
  constexpr int64_t kB = 1024, MB = 1048576, GB = 1073741824;
  const auto [unit, name] = size > GB   ? std::pair{GB, " GB"}
                            : size > MB ? std::pair{MB, " MB"}
                                        : std::pair{kB, " kB"};
  char digits[48];
  const auto result = std::to_chars(digits, digits + sizeof digits,
                                    static_cast<double>(size) / static_cast<double>(unit),
                                    std::chars_format::fixed, 2);
  std::string text(digits, result.ptr);
  if (const size_t point = text.find('.'); point != std::string::npos)
    text.replace(point, 1, decimalSeparator);
  return text + name;
}

TSizeLine SizeLine(std::string_view uiText, int64_t size, std::optional<uint64_t> freeBytes,
                   std::string_view decimalSeparator) {
  const int64_t percentage = SizePercentage(size, FreeSpaceForPercentage(freeBytes));
  return {Format(uiText, {SizeText(size, decimalSeparator), percentage}),
          percentage > kSizeWarningPercentage};
}

}  // namespace vantro
