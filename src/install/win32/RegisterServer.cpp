#include "install/win32/RegisterServer.h"

#include <windows.h>

#include <string>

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
  struct TCall {
    TDllRegisterServer Entry;
    HRESULT Status;
  } call{entry, S_OK};
  auto body = [](void* context) {
    auto* c = static_cast<TCall*>(context);
    c->Status = c->Entry();
  };
  TGuardedFault fault;
  if (CallGuarded(body, &call, fault)) {
    outcome.Result = TRegisterServerResult::Called;
    outcome.Status = call.Status;
  } else {
    outcome.Result = TRegisterServerResult::Faulted;
    outcome.FaultMessage = GuardedFaultMessage(fault);
  }
  return outcome;
}

std::string RegisterServerFailure(const std::string& path, const TRegisterServerOutcome& outcome) {
  const std::string head = path + " could not be registered: ";
  switch (outcome.Result) {
    case TRegisterServerResult::NotLoaded:
      return head + "it does not load as a library.";
    case TRegisterServerResult::NoEntryPoint:
      return head + "it has no DllRegisterServer.";
    case TRegisterServerResult::Faulted:
      return head + "DllRegisterServer failed: " + outcome.FaultMessage;
    case TRegisterServerResult::Called:
      break;
  }
  if (!FAILED(outcome.Status)) return {};
  char code[16];
  wsprintfA(code, "0x%08lX", static_cast<unsigned long>(outcome.Status));
  return head + "DllRegisterServer returned the error " + code + ".";
}

}  // namespace vantro
