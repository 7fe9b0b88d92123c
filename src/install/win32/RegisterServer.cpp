#include "install/win32/RegisterServer.h"

#include <windows.h>

#include "shared/win32/GuardedCall.h"
#include "shared/win32/Handles.h"

namespace vantro {

namespace {

using TDllRegisterServer = HRESULT(WINAPI*)();

// The server with the DLLs it imports from its own folder, the product's folder, and the rest from
// the system folder: never from the engine's folder or the current one. Where the system cannot
// search so, the server's folder comes first all the same.
HMODULE LoadServer(const std::string& path) {
  if (HMODULE module = LoadLibraryExA(
          path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32))
    return module;
  if (GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
  return LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace

TRegisterServerOutcome RegisterServer(const std::string& path) {
  TRegisterServerOutcome outcome;
  const TModule library(LoadServer(path));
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
