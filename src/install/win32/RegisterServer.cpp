#include "install/win32/RegisterServer.h"

#include <windows.h>

#include "shared/win32/GuardedCall.h"
#include "shared/win32/Handles.h"

namespace vantro {

namespace {

using TDllRegisterServer = HRESULT(WINAPI*)();

}  // namespace

TRegisterServerOutcome RegisterServer(const std::string& path) {
  TRegisterServerOutcome outcome;
  const TModule library(LoadLibraryA(path.c_str()));
  if (!library) return outcome;
  const auto entry = reinterpret_cast<TDllRegisterServer>(
      reinterpret_cast<void*>(GetProcAddress(library.Get(), "DllRegisterServer")));
  if (!entry) {
    outcome.Result = TRegisterServerResult::NoEntryPoint;
    return outcome;
  }
  // The body must not be noexcept: such a frame would stand between the server's exception and
  // the guard.
  auto body = [](void* context) { reinterpret_cast<TDllRegisterServer>(context)(); };
  TGuardedFault fault;
  if (CallGuarded(body, reinterpret_cast<void*>(entry), fault)) {
    outcome.Result = TRegisterServerResult::Called;
  } else {
    outcome.Result = TRegisterServerResult::Faulted;
    outcome.FaultMessage = GuardedFaultMessage(fault);
  }
  return outcome;
}

}  // namespace vantro
