// Self-registration of an installed COM server through its DllRegisterServer.
#pragma once

#include <string>

namespace vantro {

enum class TRegisterServerResult {
  NotLoaded,     // the file does not load as a library (missing, not a DLL, ...)
  NoEntryPoint,  // it has no DllRegisterServer
  Called,        // DllRegisterServer returned; Status holds its result
  Faulted,       // an exception left DllRegisterServer (a fault or one it raised)
};

struct TRegisterServerOutcome {
  TRegisterServerResult Result = TRegisterServerResult::NotLoaded;
  std::string FaultMessage;  // for Faulted: the exception's message
  long Status = 0;           // for Called: the HRESULT it returned
};

// Loads the file as a library, calls its DllRegisterServer and unloads it again. Reports
// nothing and raises nothing: the outcome tells the caller what happened, and an exception
// inside the server ends only its call, never the program.
TRegisterServerOutcome RegisterServer(const std::string& path);

// What went wrong, for the run's error prompt: the file and the reason; empty when the server
// registered itself (it was called and returned success).
std::string RegisterServerFailure(const std::string& path, const TRegisterServerOutcome& outcome);

}  // namespace vantro
