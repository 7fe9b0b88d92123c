// Where `vantroit build` finds the stub and the engine that go into SETUP.EXE.
#pragma once

#include <string>

namespace vantroit {

struct TSetupProgramPaths {
  std::string Stub;
  std::string Engine;
};

// The stub (SetupStub.exe) and the engine (Setup.exe): a path given by option wins; otherwise
// the first of these folders holding the file: the folder of the vantroit program, its
// ../share/vantro (an installed layout), and the build folder given when vantroit was built.
// Raises vantro::Exception listing the folders looked in.
TSetupProgramPaths FindSetupPrograms(const char* argv0, const std::string& stubOption,
                                     const std::string& engineOption);

// Our uninstaller UnVantro.exe from the same folders, for a project that names none; empty when
// none is there.
std::string FindUninstaller(const char* argv0);

}  // namespace vantroit
