// Packed DOS date-times (date in the high word, time in the low word, local time), as the
// package's file table stores them, and the last write time of a file in that form.
#pragma once

#include <windows.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vantro::testsupport {

constexpr uint32_t DosDate(int year, int month, int day, int hour, int minute = 0) {
  return uint32_t((year - 1980) << 9 | month << 5 | day) << 16 | uint32_t(hour << 11 | minute << 5);
}

// The last write time of a file; 0 when it has none.
inline uint32_t FileDosDate(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  FILETIME local;
  WORD date = 0, time = 0;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
      !FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) ||
      !FileTimeToDosDateTime(&local, &date, &time))
    return 0;
  return uint32_t(date) << 16 | time;
}

// Sets the last write time of an existing file (a read-only one too).
inline void SetFileDosDate(const std::string& path, uint32_t dosDate) {
  FILETIME local, utc;
  if (!DosDateTimeToFileTime(WORD(dosDate >> 16), WORD(dosDate), &local) ||
      !LocalFileTimeToFileTime(&local, &utc))
    throw std::runtime_error("not a DOS date-time: " + std::to_string(dosDate));
  const HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
  const BOOL set = SetFileTime(file, nullptr, nullptr, &utc);
  CloseHandle(file);
  if (!set) throw std::runtime_error("cannot set the time of " + path);
}

}  // namespace vantro::testsupport
