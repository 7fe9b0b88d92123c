#include "shared/PathText.h"

#include "shared/VantroTypes.h"

namespace vantro {

namespace {

// Length of the path up to the extension's dot, or the whole length when the name has none. A
// dot is never a trail byte, so searching the name part for it is safe in any code page.
size_t StemLength(std::string_view path) {
  const size_t folder = ExtractFilePath(path).size();
  const size_t dot = path.substr(folder).rfind('.');
  return dot == std::string_view::npos ? path.size() : folder + dot;
}

}  // namespace

std::string ExtractFileExt(std::string_view path) {
  return std::string(path.substr(StemLength(path)));
}

std::string ChangeFileExt(std::string_view path, std::string_view extension) {
  std::string result(path.substr(0, StemLength(path)));
  result += extension;
  return result;
}

}  // namespace vantro
