// Self-registration of an installed COM server through its DllRegisterServer.
#pragma once

#include <string>

namespace vantro {

enum class TRegisterServerResult {
  NotLoaded,     // the file does not load as a library (missing, not a DLL, ...)
  NoEntryPoint,  // it has no DllRegisterServer
  Called,        // DllRegisterServer returned; its result is not used
  Faulted,       // an exception left DllRegisterServer (a fault or one it raised)
};

struct TRegisterServerOutcome {
  TRegisterServerResult Result = TRegisterServerResult::NotLoaded;
  std::string FaultMessage;  // for Faulted: the exception's message
};

// Loads the file as a library, calls its DllRegisterServer and unloads it again. Reports
// nothing and raises nothing: the outcome tells the caller what happened, and an exception
// inside the server ends only its call, never the program.
TRegisterServerOutcome RegisterServer(const std::string& path);

}  // namespace vantro
