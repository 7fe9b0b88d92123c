#include "vantroit/writer/SupportDllCheck.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "model/SupportRoutines.h"
#include "vantroit/writer/ProgramFile.h"

namespace vantroit {

namespace {

std::string Hex(uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

// The routine a decorated stdcall name stands for: "_Name@8" or "Name@8" gives "Name".
std::string_view Undecorated(std::string_view name) {
  const size_t at = name.rfind('@');
  if (at == std::string_view::npos || at + 1 == name.size() ||
      !std::all_of(name.begin() + at + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return {};
  name = name.substr(0, at);
  if (!name.empty() && name.front() == '_') name.remove_prefix(1);
  return name;
}

std::string JoinedWithAnd(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return text;
}

}  // namespace

std::vector<std::string> CheckSupportDll(std::string_view bytes) {
  std::optional<TProgramFile> program;
  try {
    program.emplace(bytes);
  } catch (const EProgramFileError& error) {
    throw ESupportDllError(std::string("is no Windows DLL: ") + error.what());
  }
  if (program->Pe32Plus || program->Machine != TProgramFile::MachineI386)
    throw ESupportDllError(
        (program->Pe32Plus ? "is a 64-bit DLL" : "is built for another processor") +
        std::string(" (machine ") + Hex(program->Machine) +
        "): Setup is a 32-bit program and loads only a 32-bit x86 DLL");
  if (!(program->Characteristics & TProgramFile::DllCharacteristic))
    throw ESupportDllError("is a program, not a DLL");
  std::vector<std::string> exported;
  try {
    exported = program->ExportedNames();
  } catch (const EProgramFileError& error) {
    throw ESupportDllError(std::string("has a damaged export directory: ") + error.what());
  }

  const auto exports = [&exported](std::string_view name) {
    return std::find(exported.begin(), exported.end(), name) != exported.end();
  };
  std::vector<std::string> warnings;
  for (const char* routine : vantro::kSupportRoutineNames) {
    if (exports(routine)) continue;
    for (const std::string& name : exported)
      if (Undecorated(name) == routine)
        warnings.push_back("exports " + std::string(routine) + " only under the decorated name " +
                           name +
                           ", which Setup does not look up: export the plain name (a .def file, "
                           "or -Wl,--kill-at with mingw-w64; docs/support-dll.md)");
  }
  std::vector<std::string> present, missing;
  for (const char* routine : vantro::kIdentityRoutineNames)
    (exports(routine) ? present : missing).push_back(routine);
  if (!present.empty() && !missing.empty())
    warnings.push_back("exports " + JoinedWithAnd(present) + " but not " + JoinedWithAnd(missing) +
                       ": the identity page uses the four routines only together, and without "
                       "all of them Setup skips it");
  return warnings;
}

}  // namespace vantroit
