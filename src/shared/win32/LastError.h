// The input/output error for the system call that just failed.
#pragma once

#include <windows.h>

#include <string>

#include "shared/Exceptions.h"

namespace vantro {

// Raises EInOutError with the framework's text for GetLastError(), that code and the path or
// registry key the failed call concerned.
[[noreturn]] inline void RaiseLastInOutError(const std::string& concerning) {
  throw EInOutError(static_cast<int>(GetLastError()), concerning);
}

}  // namespace vantro
