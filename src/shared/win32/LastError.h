// The input/output error for the system call that just failed.
#pragma once

#include <windows.h>

#include "shared/Exceptions.h"

namespace vantro {

// Raises EInOutError with the framework's text for GetLastError() and that code.
[[noreturn]] inline void RaiseLastInOutError() {
  throw EInOutError(static_cast<int>(GetLastError()));
}

}  // namespace vantro
