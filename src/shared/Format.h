// The engine's own Format for texts that come from packages. A UI text is a format string that
// a package author wrote: it never reaches printf-style functions. "%s" takes a string, "%d" an
// integer, in order; "%%" is a percent sign. A placeholder without a matching argument, an
// argument of the wrong kind or any other placeholder raises EConvertError; arguments left over
// are ignored, as a translation may leave a value out.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace vantro {

using TFormatArg = std::variant<std::string_view, int64_t>;

std::string Format(std::string_view pattern, std::span<const TFormatArg> args);
inline std::string Format(std::string_view pattern, std::initializer_list<TFormatArg> args) {
  return Format(pattern, std::span<const TFormatArg>(args.begin(), args.size()));
}

// The number of placeholders ("%s", "%d") a pattern holds, or -1 when it holds anything Format
// would reject; lets a reader check a UI text before it is used.
int CountPlaceholders(std::string_view pattern);

}  // namespace vantro
