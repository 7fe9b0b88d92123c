// install_floor.exe PACKAGE PLAN ROOT: the floor of the install benchmark. It does only what no
// installer can leave out: it reads the stored files' zlib streams from the one package file,
// inflates them 64 KB at a time and writes each to ROOT\PATH, making the folders on the way. No
// registry, no log, no window, no checks beyond the streams' own. PLAN holds one line per file,
// "OFFSET<TAB>PATH", the offset of its 4-byte compressed size in the package. Prints
// "floor SECONDS" (the work alone, after the plan is read) and exits 0, or names what failed.
#include <windows.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr DWORD kPiece = 65536;

struct TEntry {
  int64_t Offset = 0;
  std::string Path;
};

class THandle {
 public:
  explicit THandle(HANDLE handle) : Handle(handle) {}
  ~THandle() {
    if (Handle != INVALID_HANDLE_VALUE) CloseHandle(Handle);
  }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  HANDLE Get() const { return Handle; }
  bool Valid() const { return Handle != INVALID_HANDLE_VALUE; }

 private:
  HANDLE Handle;
};

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + " (error " + std::to_string(GetLastError()) + ")");
}

std::vector<TEntry> ReadPlan(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::string("cannot read the plan ") + path);
  std::vector<TEntry> plan;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    plan.push_back({std::stoll(line.substr(0, tab)), line.substr(tab + 1)});
  }
  return plan;
}

void ReadExactly(HANDLE file, void* data, DWORD count) {
  DWORD got = 0;
  if (!ReadFile(file, data, count, &got, nullptr) || got != count) Fail("cannot read the package");
}

void WriteExactly(HANDLE file, const void* data, DWORD count, const std::string& path) {
  DWORD written = 0;
  if (!WriteFile(file, data, count, &written, nullptr) || written != count)
    Fail("cannot write " + path);
}

// Makes every folder of path's folder part below root that this run has not made yet.
void MakeFolders(const std::string& root, const std::string& path, std::set<std::string>& made) {
  for (size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 1)) {
    const std::string folder = root + "\\" + path.substr(0, at);
    if (!made.insert(folder).second) continue;
    if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
      Fail("cannot create " + folder);
  }
}

void Inflate(HANDLE package, const TEntry& entry, const std::string& target, std::vector<Bytef>& in,
             std::vector<Bytef>& out, z_stream& stream) {
  LARGE_INTEGER offset;
  offset.QuadPart = entry.Offset;
  if (!SetFilePointerEx(package, offset, nullptr, FILE_BEGIN)) Fail("cannot seek the package");
  int32_t compressed = 0;
  ReadExactly(package, &compressed, sizeof compressed);
  if (compressed < 0) throw std::runtime_error("negative compressed size for " + target);
  THandle file(CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) Fail("cannot create " + target);
  if (inflateReset(&stream) != Z_OK) throw std::runtime_error("inflateReset failed");
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    if (stream.avail_in == 0) {
      if (compressed == 0) throw std::runtime_error("the stream of " + target + " is cut short");
      const DWORD piece = static_cast<DWORD>(compressed < int32_t(kPiece) ? compressed : kPiece);
      ReadExactly(package, in.data(), piece);
      compressed -= static_cast<int32_t>(piece);
      stream.next_in = in.data();
      stream.avail_in = piece;
    }
    stream.next_out = out.data();
    stream.avail_out = kPiece;
    status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END)
      throw std::runtime_error("the stream of " + target + " is damaged");
    const DWORD produced = kPiece - stream.avail_out;
    if (produced > 0) WriteExactly(file.Get(), out.data(), produced, target);
  }
  // What follows the stream in this piece belongs to the next file, which seeks anyway.
  stream.avail_in = 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: install_floor PACKAGE PLAN ROOT\n", stderr);
    return 2;
  }
  try {
    const std::vector<TEntry> plan = ReadPlan(argv[2]);
    const std::string root = argv[3];
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);

    if (!CreateDirectoryA(root.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
      Fail("cannot create " + root);
    THandle package(CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!package.Valid()) Fail(std::string("cannot open ") + argv[1]);
    std::vector<Bytef> in(kPiece), out(kPiece);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) throw std::runtime_error("inflateInit failed");
    std::set<std::string> made;
    for (const TEntry& entry : plan) {
      MakeFolders(root, entry.Path, made);
      Inflate(package.Get(), entry, root + "\\" + entry.Path, in, out, stream);
    }
    inflateEnd(&stream);

    QueryPerformanceCounter(&end);
    std::printf("floor %.3f\n", double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart));
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "install_floor: %s\n", error.what());
    return 1;
  }
}
