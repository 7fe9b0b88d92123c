#include "shared/win32/SystemError.h"

#include "shared/Exceptions.h"

namespace vantro {

std::string SystemErrorMessage(DWORD code) {
  char* buffer = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string message(buffer ? buffer : "", buffer ? length : 0);
  if (buffer) LocalFree(buffer);
  while (!message.empty() && (message.back() == '\r' || message.back() == '\n' ||
                              message.back() == ' '))
    message.pop_back();
  if (message.empty()) message = "I/O error " + std::to_string(code);
  return message;
}

void RaiseInOutError(DWORD code) {
  throw EInOutError(SystemErrorMessage(code), static_cast<int>(code));
}

void RaiseLastInOutError() { RaiseInOutError(GetLastError()); }

}  // namespace vantro
