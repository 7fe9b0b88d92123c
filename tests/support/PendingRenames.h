// The file operations the system has queued for the next restart, as the tests of replacing and
// deleting files at the restart read them.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shared/win32/Handles.h"

namespace vantro::testsupport {

// The texts of the Session Manager's PendingFileRenameOperations in order: pairs of the file to
// move and where to ("" to delete it; "!" first when it replaces what is there), each in the
// system's form ("\??\C:\..."). Empty when nothing is queued.
inline std::vector<std::string> PendingRenameTexts() {
  TRegistryKey key;
  std::vector<std::string> texts;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0,
                    KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS)
    return texts;
  DWORD size = 0;
  if (RegQueryValueExA(key.Get(), "PendingFileRenameOperations", nullptr, nullptr, nullptr,
                       &size) != ERROR_SUCCESS)
    return texts;
  std::string data(size, '\0');
  if (RegQueryValueExA(key.Get(), "PendingFileRenameOperations", nullptr, nullptr,
                       reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
    return texts;
  data.resize(std::min<size_t>(size, data.size()));
  for (size_t at = 0; at < data.size();) {
    const size_t end = std::min(data.find('\0', at), data.size());
    texts.push_back(data.substr(at, end - at));
    at = end + 1;
  }
  return texts;
}

}  // namespace vantro::testsupport
