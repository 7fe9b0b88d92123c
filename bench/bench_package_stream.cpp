// Streaming a stored file out of a package: TSetupDataFileStream + TDecompressionStream against a
// bare zlib inflate loop over the same bytes, and the peak resident memory while a 1 GB stored
// file streams through. The packages are written on the fly into a temporary folder, which is
// removed afterwards. Figures go to bench/README.md.
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "package/PackageFile.h"
#include "package/unZLIB.h"
#include "vantroit/writer/PackageWriter.h"

namespace {

using TClock = std::chrono::steady_clock;
constexpr size_t Piece = 65536;

// Text-like data that compresses about as well as program files do (roughly 3:1).
void WriteSource(const std::string& path, int64_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot create " + path);
  std::mt19937 random(7);
  std::string chunk;
  for (int64_t written = 0; written < size;) {
    chunk.clear();
    while (chunk.size() < (1 << 20)) {
      chunk += "entry ";
      chunk += std::to_string(random() % 100000);
      chunk += random() % 3 ? " value " : " other ";
      for (int i = 0; i < 8; ++i) chunk += static_cast<char>('a' + random() % 26);
      chunk += "\r\n";
    }
    const size_t take =
        static_cast<size_t>(std::min<int64_t>(size - written, int64_t(chunk.size())));
    std::fwrite(chunk.data(), 1, take, file);
    written += static_cast<int64_t>(take);
  }
  std::fclose(file);
}

vantroit::TStoredFileInfo WritePackage(const std::string& source, const std::string& package,
                                       int level) {
  vantroit::TPackageWriter writer;
  writer.UITexts = "bench";
  writer.CompressionLevel = level;
  writer.AddStoredFileFromPath(source);
  return writer.Write(package).StoredFiles[0];
}

// The engine's way: the package stream and the decompression stream, 64 KB at a time.
int64_t StreamThroughPackage(const std::string& package, int32_t offset) {
  vantro::TStdioFileSystem files;
  vantro::TPackageReader reader(files);
  reader.OpenPackage(package);
  reader.SeekPackage(offset);
  vantro::TSetupDataFileStream source(reader);
  source.Remaining = reader.ReadInt32();
  vantro::TDecompressionStream stream(source);
  std::vector<char> out(Piece);
  int64_t total = 0;
  for (int32_t got; (got = stream.Read(out.data(), int32_t(Piece))) > 0;) total += got;
  return total;
}

// The bare loop: fread the same compressed bytes and inflate them into the same 64 KB buffer.
int64_t BareInflate(const std::string& package, int32_t offset, int32_t compressedSize) {
  std::FILE* file = std::fopen(package.c_str(), "rb");
  std::fseek(file, offset + 4, SEEK_SET);
  std::vector<unsigned char> in(Piece), out(Piece);
  z_stream z{};
  inflateInit(&z);
  int64_t total = 0;
  int64_t left = compressedSize;
  int result = Z_OK;
  while (result != Z_STREAM_END) {
    if (z.avail_in == 0) {
      const size_t got = std::fread(in.data(), 1, std::min<int64_t>(left, int64_t(Piece)), file);
      if (got == 0) break;
      left -= int64_t(got);
      z.next_in = in.data();
      z.avail_in = static_cast<uInt>(got);
    }
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(Piece);
    result = inflate(&z, Z_NO_FLUSH);
    if (result < 0) break;
    total += int64_t(Piece - z.avail_out);
  }
  inflateEnd(&z);
  std::fclose(file);
  return total;
}

template <typename TRun>
double BestSeconds(int rounds, TRun run) {
  double best = 1e9;
  for (int i = 0; i < rounds; ++i) {
    const auto start = TClock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(TClock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  // The child of the memory measurement: a fresh process that only streams the file, then
  // prints its own peak resident set ("peak KB"). Its own, read from the system: the figures a
  // parent gets of a forked child also count the parent's heap that the child had before its
  // exec, and so said more of the parent than of the stream.
  if (argc == 4 && std::string(argv[1]) == "--stream") {
    if (StreamThroughPackage(argv[2], std::stoi(argv[3])) != int64_t(1) << 30) return 3;
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 4;
    char line[256];
    long peak = -1;
    while (std::fgets(line, sizeof line, status))
      if (std::sscanf(line, "VmHWM: %ld kB", &peak) == 1) break;
    std::fclose(status);
    if (peak < 0) return 4;
    std::printf("peak %ld\n", peak);
    return 0;
  }

  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vantro-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  int status = 0;
  try {
    // 1. Throughput over 256 MB.
    const int64_t size = int64_t(256) << 20;
    const std::string source = (folder / "source.dat").string();
    const std::string package = (folder / "speed.pkg").string();
    WriteSource(source, size);
    const vantroit::TStoredFileInfo info = WritePackage(source, package, 6);
    std::filesystem::remove(source);
    int64_t ours = 0, bare = 0;
    const double bareSeconds =
        BestSeconds(5, [&] { bare = BareInflate(package, info.Offset, info.CompressedSize); });
    const double ourSeconds =
        BestSeconds(5, [&] { ours = StreamThroughPackage(package, info.Offset); });
    if (ours != size || bare != size) throw std::runtime_error("a stream delivered the wrong size");
    const double mb = double(size) / (1 << 20);
    std::printf("throughput, %.0f MB stored file (compressed %.1f MB), best of 5:\n", mb,
                double(info.CompressedSize) / (1 << 20));
    std::printf("  bare zlib inflate loop        %8.1f MB/s\n", mb / bareSeconds);
    std::printf("  package stream + inflate      %8.1f MB/s  (%.1f %% of bare; goal >= 95 %%)\n",
                mb / ourSeconds, 100.0 * bareSeconds / ourSeconds);
    if (bareSeconds / ourSeconds < 0.95) status = 1;
    std::filesystem::remove(package);

    // 2. Peak resident memory while a 1 GB stored file streams through, in a process of its own
    // so that nothing else of this program counts.
    const int64_t bigSize = int64_t(1) << 30;
    const std::string bigSource = (folder / "big.dat").string();
    const std::string bigPackage = (folder / "big.pkg").string();
    WriteSource(bigSource, bigSize);
    const vantroit::TStoredFileInfo bigInfo = WritePackage(bigSource, bigPackage, 1);
    std::filesystem::remove(bigSource);
    std::fflush(stdout);
    const std::string command = "'" + std::filesystem::read_symlink("/proc/self/exe").string() +
                                "' --stream '" + bigPackage + "' " + std::to_string(bigInfo.Offset);
    std::FILE* child = popen(command.c_str(), "r");
    if (!child) throw std::runtime_error("cannot start the streaming child");
    long peakKb = -1;
    if (std::fscanf(child, "peak %ld", &peakKb) != 1) peakKb = -1;
    const int childStatus = pclose(child);
    const bool childOk = childStatus == 0 && peakKb >= 0;
    const double peakMb = double(peakKb) / 1024;
    std::printf("peak resident memory streaming a 1 GB stored file: %.1f MB (goal < 16 MB)%s\n",
                peakMb, childOk ? "" : "  FAILED");
    if (peakMb >= 16 || !childOk) status = 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_package_stream: %s\n", error.what());
    status = 1;
  }
  std::filesystem::remove_all(folder);
  return status;
}
