#include "shared/VantroTypes.h"

#include "shared/AnsiText.h"

namespace vantro {

std::string StripBackslash(std::string_view path) {
  if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return std::string(path);
}

namespace {

// Length of the folder part: one past the last "\" or ":" that is a character of its own.
size_t FolderPartLength(std::string_view path) {
  const TAnsiRules& rules = AnsiRules();
  size_t length = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (rules.IsLeadByte(c)) {
      ++i;  // its trail byte may look like a "\"
      continue;
    }
    if (c == '\\' || c == ':') length = i + 1;
  }
  return length;
}

}  // namespace

std::string ExtractFilePath(std::string_view path) {
  return std::string(path.substr(0, FolderPartLength(path)));
}

std::string ExtractFileName(std::string_view path) {
  return std::string(path.substr(FolderPartLength(path)));
}

}  // namespace vantro
