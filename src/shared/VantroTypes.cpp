#include "shared/VantroTypes.h"

namespace vantro {

std::string StripBackslash(std::string_view path) {
  if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return std::string(path);
}

}  // namespace vantro
