#include "package/win32/Win32FileSystem.h"

#include <windows.h>

#include <algorithm>

#include "shared/Exceptions.h"
#include "shared/win32/Handles.h"
#include "shared/win32/LastError.h"

namespace vantro {

namespace {

class TWin32ByteSource final : public TByteSource {
 public:
  TWin32ByteSource(TFileHandle file, int64_t size, std::string path)
      : File(std::move(file)), FileSize(size), Path(std::move(path)) {}

  size_t ReadSome(void* buffer, size_t count) override {
    size_t done = 0;
    char* out = static_cast<char*>(buffer);
    while (done < count) {
      const DWORD piece = static_cast<DWORD>(std::min<size_t>(count - done, 1u << 30));
      DWORD got = 0;
      if (!ReadFile(File.Get(), out + done, piece, &got, nullptr)) RaiseLastInOutError(Path);
      done += got;
      if (got < piece) break;  // the end of the file
    }
    Pos += static_cast<int64_t>(done);
    return done;
  }
  void Seek(int64_t position) override {
    LARGE_INTEGER to;
    to.QuadPart = position;
    if (!SetFilePointerEx(File.Get(), to, nullptr, FILE_BEGIN)) RaiseLastInOutError(Path);
    Pos = position;
  }
  int64_t Position() const override { return Pos; }
  int64_t Size() const override { return FileSize; }

 private:
  TFileHandle File;
  int64_t FileSize;
  std::string Path;
  int64_t Pos = 0;
};

}  // namespace

bool TWin32FileSystem::FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::unique_ptr<TByteSource> TWin32FileSystem::OpenRead(const std::string& path) {
  TFileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) RaiseLastInOutError(path);
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.Get(), &size)) RaiseLastInOutError(path);
  return std::make_unique<TWin32ByteSource>(std::move(file), size.QuadPart, path);
}

}  // namespace vantro
