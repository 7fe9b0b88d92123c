// How the package reader reaches its files: a byte source per open file and a small file system
// that says whether a volume exists and opens it. The product uses the Win32 implementation
// (package/win32/Win32FileSystem.h); vantroit and the native tests use stdio; fuzzers and tests
// that need no disk use the memory one.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace vantro {

// One open file, read only. Every failure raises EInOutError with the system's error code.
class TByteSource {
 public:
  virtual ~TByteSource() = default;
  // Reads up to count bytes at the current position; fewer only at the end of the file.
  virtual size_t ReadSome(void* buffer, size_t count) = 0;
  // Moves to an absolute position (beyond the end is allowed; reads there deliver nothing).
  virtual void Seek(int64_t position) = 0;
  virtual int64_t Position() const = 0;
  virtual int64_t Size() const = 0;
};

class TPackageFileSystem {
 public:
  virtual ~TPackageFileSystem() = default;
  virtual bool FileExists(const std::string& path) = 0;
  // Opens for reading only, letting other processes read and write; the file must exist.
  virtual std::unique_ptr<TByteSource> OpenRead(const std::string& path) = 0;
};

// A source over bytes held in memory (copied, so the source owns them).
class TMemoryByteSource final : public TByteSource {
 public:
  explicit TMemoryByteSource(std::string bytes) : Bytes(std::move(bytes)) {}
  size_t ReadSome(void* buffer, size_t count) override;
  void Seek(int64_t position) override;
  int64_t Position() const override { return Pos; }
  int64_t Size() const override { return static_cast<int64_t>(Bytes.size()); }

 private:
  std::string Bytes;
  int64_t Pos = 0;
};

// Files held in memory by name, for fuzzers and for tests that need no disk. Files can be added
// while a reader uses the system (a test's volume prompt "inserts" the missing volume).
class TMemoryFileSystem final : public TPackageFileSystem {
 public:
  std::map<std::string, std::string> Files;
  bool FileExists(const std::string& path) override { return Files.count(path) != 0; }
  std::unique_ptr<TByteSource> OpenRead(const std::string& path) override;
};

// The C library's files: portable, used by vantroit and the native tests.
class TStdioFileSystem final : public TPackageFileSystem {
 public:
  bool FileExists(const std::string& path) override;
  std::unique_ptr<TByteSource> OpenRead(const std::string& path) override;
};

}  // namespace vantro
