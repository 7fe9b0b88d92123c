#include "install/win32/InternetShortcutFile.h"

#include <windows.h>

#include "shared/win32/Handles.h"

namespace vantro {

bool WriteInternetShortcut(const std::string& linkPath, const std::string& text) noexcept {
  TFileHandle file(CreateFileA(linkPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  const char* data = text.data();
  size_t left = text.size();
  while (left > 0) {
    DWORD written = 0;
    const DWORD chunk = left > 0x10000 ? 0x10000 : static_cast<DWORD>(left);
    if (!WriteFile(file.Get(), data, chunk, &written, nullptr) || written == 0) break;
    data += written;
    left -= written;
  }
  return true;
}

}  // namespace vantro
