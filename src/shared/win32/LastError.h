// The input/output error for the system call that just failed, and the system's text for an
// error code.
#pragma once

#include <windows.h>

#include <string>

#include "shared/Exceptions.h"

namespace vantro {

// The system's text for an error code, without its closing line break; empty when it has none.
inline std::string SystemMessage(DWORD code) {
  char* buffer = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string text = length && buffer ? std::string(buffer, length) : std::string();
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
    text.pop_back();
  return text;
}

// Raises EInOutError with the framework's text for GetLastError(), that code and the path or
// registry key the failed call concerned.
[[noreturn]] inline void RaiseLastInOutError(const std::string& concerning) {
  throw EInOutError(static_cast<int>(GetLastError()), concerning);
}

}  // namespace vantro
