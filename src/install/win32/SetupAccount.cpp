#include "install/win32/SetupAccount.h"

#include <cstdio>

namespace vantro {

TSetupAccount::~TSetupAccount() { Close(); }

bool TSetupAccount::Open(const std::string& path, DWORD& error) {
  Close();
  File = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
  if (!IsOpen() && GetLastError() == ERROR_FILE_EXISTS) {
    // An elevated setup may write where a standard user can: a link planted at the name must
    // lead nowhere. The file there is replaced only when it is a plain file of its own.
    File = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    BY_HANDLE_FILE_INFORMATION facts{};
    if (IsOpen() && (!GetFileInformationByHandle(File, &facts) ||
                     (facts.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
                     facts.nNumberOfLinks != 1 || !SetEndOfFile(File))) {
      Close();
      SetLastError(ERROR_ACCESS_DENIED);
    }
  }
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
