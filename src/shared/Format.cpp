#include "shared/Format.h"

#include "shared/Exceptions.h"

namespace vantro {

namespace {

[[noreturn]] void Reject(std::string_view pattern) {
  throw EConvertError("Format '" + std::string(pattern) +
                      "' invalid or incompatible with argument");
}

}  // namespace

std::string Format(std::string_view pattern, std::span<const TFormatArg> args) {
  std::string result;
  result.reserve(pattern.size() + 32);
  auto next = args.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c != '%') {
      result += c;
      continue;
    }
    if (i + 1 >= pattern.size()) Reject(pattern);
    const char kind = pattern[++i];
    if (kind == '%') {
      result += '%';
      continue;
    }
    if (next == args.end()) Reject(pattern);
    const TFormatArg& arg = *next++;
    if (kind == 's' && std::holds_alternative<std::string_view>(arg)) {
      result += std::get<std::string_view>(arg);
    } else if (kind == 'd' && std::holds_alternative<int64_t>(arg)) {
      result += std::to_string(std::get<int64_t>(arg));
    } else {
      Reject(pattern);
    }
  }
  return result;
}

int CountPlaceholders(std::string_view pattern) {
  int count = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    if (i + 1 >= pattern.size()) return -1;
    const char kind = pattern[++i];
    if (kind == 's' || kind == 'd')
      ++count;
    else if (kind != '%')
      return -1;
  }
  return count;
}

}  // namespace vantro
