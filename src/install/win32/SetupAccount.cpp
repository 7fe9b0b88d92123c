#include "install/win32/SetupAccount.h"

#include <cstdio>

namespace vantro {

TSetupAccount::~TSetupAccount() { Close(); }

bool TSetupAccount::Open(const std::string& path, DWORD& error) {
  Close();
  File = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
  error = IsOpen() ? ERROR_SUCCESS : GetLastError();
  return IsOpen();
}

void TSetupAccount::Line(const std::string& text) {
  if (!IsOpen()) return;
  SYSTEMTIME now{};
  GetLocalTime(&now);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u.%03u ", now.wYear, now.wMonth,
                now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
  const std::string line = stamp + text + "\r\n";
  DWORD written = 0;
  WriteFile(File, line.data(), DWORD(line.size()), &written, nullptr);
}

void TSetupAccount::Close() {
  if (!IsOpen()) return;
  CloseHandle(File);
  File = INVALID_HANDLE_VALUE;
}

}  // namespace vantro
