// The names of a package file as extract maps them below its target folder, on any bytes: the
// folder names and then the file's name, separated by zero bytes. A path it accepts must stay
// below the folder whichever of "\" and "/" a system takes for a separator, hold no "." or ".."
// level, and keep the names' own levels in order (a nested name is nested folders); a name it
// refuses gets the package error that says nothing was extracted.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shared/Exceptions.h"
#include "vantroit/writer/PackageExtract.h"
#include "vantroit/writer/Windows1252.h"

namespace {

std::vector<std::string> Levels(std::string_view path) {
  std::vector<std::string> levels;
  for (size_t start = 0;;) {
    const size_t end = path.find_first_of("\\/", start);
    levels.emplace_back(path.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return levels;
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> names(1);
  for (size_t i = 0; i < size && names.size() <= 8; ++i) {
    if (data[i] == 0)
      names.emplace_back();
    else
      names.back() += static_cast<char>(data[i]);
  }
  const std::string file = names.back();
  names.pop_back();
  std::string path;
  try {
    path = vantroit::ExtractPath(names, file);
  } catch (const vantro::EPackageError& error) {
    const std::string_view message = error.what();
    constexpr std::string_view kEnd = "; nothing was extracted";
    if (message.size() < kEnd.size() || message.substr(message.size() - kEnd.size()) != kEnd)
      __builtin_trap();
    return 0;
  }

  // Below the target at every step, whichever separator the system reads.
  const std::vector<std::string> levels = Levels("TARGET/" + path);
  size_t depth = 0;
  for (size_t i = 1; i < levels.size(); ++i) {
    const std::string& level = levels[i];
    if (level.empty() || level == "." || level == ".." || level.find(':') != std::string::npos)
      __builtin_trap();
    ++depth;
  }
  if (levels.front() != "TARGET" || depth == 0) __builtin_trap();

  // The names' own levels, in order: a folder's trailing separator alone is dropped.
  std::string expected;
  for (size_t n = 0; n <= names.size(); ++n) {
    const bool folder = n < names.size();
    std::vector<std::string> own = Levels(folder ? names[n] : file);
    if (folder && own.size() > 1 && own.back().empty()) own.pop_back();
    for (const std::string& level : own)
      expected += (expected.empty() ? "" : "/") + vantroit::Utf8FromWindows1252(level);
  }
  if (path != expected) __builtin_trap();
  return 0;
}
