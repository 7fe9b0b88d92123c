// SETUP.EXE's switches on any command line: either a named error, or switches whose folders are
// full local paths the removal rules accept, named in upper case with both percent signs, and
// lists without empty items.
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/RemovalRules.h"
#include "model/SetupSwitches.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const vantro::TSwitchParse parse = vantro::ParseSetupSwitches(line);
  if (!parse.Ok()) return 0;
  const vantro::TSetupSwitches& switches = parse.Switches;
  for (const auto& [name, path] : switches.Folders) {
    if (name.size() < 3 || name.front() != '%' || name.back() != '%') __builtin_trap();
    if (vantro::RefuseFilePath(path) != vantro::TRefusal::None || path.back() == '\\')
      __builtin_trap();
  }
  if (switches.Components)
    for (const std::string& component : *switches.Components)
      if (component.empty()) __builtin_trap();
  for (const std::string& extension : switches.FileTypeExtensions)
    if (extension.size() < 2 || extension[0] != '.') __builtin_trap();
  if (switches.LogFile && switches.LogFile->empty()) __builtin_trap();
  return 0;
}
