#include "package/ByteSource.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "shared/Exceptions.h"

namespace vantro {

namespace {

#ifdef _WIN32
using TStatInfo = struct _stat64;
int StatOf(const std::string& path, TStatInfo& info) { return _stat64(path.c_str(), &info); }
int SeekTo(std::FILE* file, int64_t position) { return _fseeki64(file, position, SEEK_SET); }
#else
using TStatInfo = struct stat;
int StatOf(const std::string& path, TStatInfo& info) { return ::stat(path.c_str(), &info); }
int SeekTo(std::FILE* file, int64_t position) {
  return fseeko(file, static_cast<off_t>(position), SEEK_SET);
}
#endif

// The C library's errno as the system code the framework would report.
int SystemCodeOf(int error) {
  switch (error) {
    case ENOENT:
      return 2;
    case ENOTDIR:
      return 3;
    case EMFILE:
      return 4;
    case EACCES:
      return 5;
    case EISDIR:
      return 5;
    default:
      return error;
  }
}

[[noreturn]] void RaiseErrno(const std::string& path) {
  throw EInOutError(SystemCodeOf(errno), path);
}

struct TFileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using TStdioFile = std::unique_ptr<std::FILE, TFileCloser>;

class TStdioByteSource final : public TByteSource {
 public:
  TStdioByteSource(TStdioFile file, int64_t size, std::string path)
      : File(std::move(file)), FileSize(size), Path(std::move(path)) {}

  size_t ReadSome(void* buffer, size_t count) override {
    if (count == 0) return 0;
    const size_t done = std::fread(buffer, 1, count, File.get());
    if (done < count && std::ferror(File.get())) RaiseErrno(Path);
    Pos += static_cast<int64_t>(done);
    return done;
  }
  void Seek(int64_t position) override {
    if (position < 0) throw EInOutError(TInOutCode::NegativeSeek, Path);
    if (SeekTo(File.get(), position) != 0) RaiseErrno(Path);
    Pos = position;
  }
  int64_t Position() const override { return Pos; }
  int64_t Size() const override { return FileSize; }

 private:
  TStdioFile File;
  int64_t FileSize;
  std::string Path;
  int64_t Pos = 0;
};

}  // namespace

size_t TMemoryByteSource::ReadSome(void* buffer, size_t count) {
  const int64_t size = Size();
  if (Pos >= size || count == 0) return 0;
  const size_t done = std::min<size_t>(count, static_cast<size_t>(size - Pos));
  std::memcpy(buffer, Bytes.data() + Pos, done);
  Pos += static_cast<int64_t>(done);
  return done;
}

void TMemoryByteSource::Seek(int64_t position) {
  if (position < 0) throw EInOutError(TInOutCode::NegativeSeek);
  Pos = position;
}

std::unique_ptr<TByteSource> TMemoryFileSystem::OpenRead(const std::string& path) {
  const auto found = Files.find(path);
  if (found == Files.end()) throw EInOutError(TInOutCode::FileNotFound, path);
  return std::make_unique<TMemoryByteSource>(found->second);
}

bool TStdioFileSystem::FileExists(const std::string& path) {
  TStatInfo info{};
  return StatOf(path, info) == 0 && (info.st_mode & S_IFMT) != S_IFDIR;
}

std::unique_ptr<TByteSource> TStdioFileSystem::OpenRead(const std::string& path) {
  TStatInfo info{};
  if (StatOf(path, info) != 0) RaiseErrno(path);
  if ((info.st_mode & S_IFMT) == S_IFDIR) throw EInOutError(TInOutCode::AccessDenied, path);
  TStdioFile file(std::fopen(path.c_str(), "rb"));
  if (!file) RaiseErrno(path);
  return std::make_unique<TStdioByteSource>(std::move(file), static_cast<int64_t>(info.st_size),
                                            path);
}

}  // namespace vantro
