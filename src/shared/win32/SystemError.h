// The system's own text for a Win32 error code, and the input/output error that carries it.
#pragma once

#include <windows.h>

#include <string>

namespace vantro {

// The system's message for the code, without its closing line break; "I/O error N" when the
// system has no text for it.
std::string SystemErrorMessage(DWORD code);

// Raises EInOutError with the system's message and code.
[[noreturn]] void RaiseInOutError(DWORD code);
// The same for GetLastError().
[[noreturn]] void RaiseLastInOutError();

}  // namespace vantro
