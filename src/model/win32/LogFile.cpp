#include "model/win32/LogFile.h"

#include <windows.h>

#include <algorithm>

#include "package/win32/Win32FileSystem.h"
#include "shared/Exceptions.h"

namespace vantro {

TLogFile::TLogFile(const std::string& path, TCreate create) : FilePath(path) {
  File.Reset(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         create == TCreate::New ? CREATE_NEW : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr));
  if (!File) Raise();
}

void TLogFile::Raise() const {
  const int code = static_cast<int>(GetLastError());
  throw EInOutError(EInOutError::MessageOf(code) + " (" + FilePath + ")", code, FilePath);
}

void TLogFile::Write(std::string_view bytes) {
  if (!File) throw EInOutError(EInOutError::MessageOf(6) + " (" + FilePath + ")", 6, FilePath);
  while (!bytes.empty()) {
    const DWORD piece = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(File.Get(), bytes.data(), piece, &written, nullptr)) Raise();
    Sha.Update(bytes.substr(0, written));
    if (written == 0)
      throw EInOutError(
          EInOutError::MessageOf(static_cast<int>(TInOutCode::DiskFull)) + " (" + FilePath + ")",
          static_cast<int>(TInOutCode::DiskFull), FilePath);
    bytes.remove_prefix(written);
  }
}

void TLogFile::Close() {
  if (!File) return;
  if (!CloseHandle(File.Release())) Raise();
  DigestHex = Sha.FinalHex();
}

std::string ReadLogText(const std::string& path) {
  try {
    const std::unique_ptr<TByteSource> source = TWin32FileSystem().OpenRead(path);
    std::string text;
    char buffer[65536];
    while (const size_t got = source->ReadSome(buffer, sizeof buffer)) {
      text.append(buffer, got);
      if (text.size() > kLogSizeLimit)
        throw EInOutError("The file is larger than any installation log", 0, path);
    }
    return text;
  } catch (const EInOutError& error) {
    throw EInOutError(error.Message() + " (" + path + ")", error.ErrorCode);
  }
}

}  // namespace vantro
