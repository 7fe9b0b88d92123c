// Calls into foreign code (the support DLL) under a structured exception handler of our own
// frame: an exception that the foreign code raises and does not handle itself (RaiseException,
// an access violation, a division by zero) ends the call and is reported instead of ending the
// program. Exceptions the foreign code handles on its own never reach this frame.
#pragma once

#include <windows.h>

#include <string>

namespace vantro {

struct TGuardedFault {
  DWORD Code = 0;
  void* Address = nullptr;
  DWORD ParameterCount = 0;
  ULONG_PTR Parameters[2] = {};
};

// Runs body(context). True when it returned; false when an exception left it, described in
// `fault`. The body must not throw C++ exceptions: it should do nothing but the foreign call.
bool CallGuarded(void (*body)(void* context), void* context, TGuardedFault& fault);

// The exception's message, as the class library words it ("Access violation at address ...").
std::string GuardedFaultMessage(const TGuardedFault& fault);

}  // namespace vantro
