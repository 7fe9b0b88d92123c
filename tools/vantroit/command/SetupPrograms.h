// Where `vantroit build` finds the stub and the engine that go into SETUP.EXE.
#pragma once

#include <string>

namespace vantroit {

struct TSetupProgramPaths {
  std::string Stub;
  std::string Engine;
};

// The stub (SetupStub.exe) and the engine (Setup.exe): a path given by option wins; otherwise
// the first of these folders holding the file: ../share/vantro beside the vantroit program (an
// installed layout), the folder of stripped programs given when vantroit was built (the win32
// build's setup-programs, the same for the Linux tool and vantroit.exe), and the folder of the
// vantroit program itself.
// Raises vantro::Exception listing the folders looked in.
TSetupProgramPaths FindSetupPrograms(const char* argv0, const std::string& stubOption,
                                     const std::string& engineOption);

// Our uninstaller UnVantro.exe, for a project that names none: beside the engine when one is
// given (the uninstaller comes from where the engine does), else from the same folders; empty
// when none is there.
std::string FindUninstaller(const char* argv0, const std::string& engine = {});

}  // namespace vantroit
