// The stub's check of SETUP.EXE before it writes anything: its checksum (stub/SetupChecksum.h)
// over a 154 MB file read in the stub's 64 KB pieces, against reading the same file once in the
// same pieces, the least the check must cost, and against zlib's crc32 over the same pieces. The
// file is written fresh and read from the system's cache (as it is right after a download), so
// the figure is the check's own work. Figures go to bench/README.md.
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "stub/SetupChecksum.h"

namespace {

using TClock = std::chrono::steady_clock;
constexpr size_t kFileSize = 154u << 20;
constexpr size_t kPiece = 64 * 1024;

// Reads the file in pieces, handing each to use; gives the seconds it took.
template <typename TUse>
double ReadInPieces(const std::string& path, TUse use) {
  std::vector<unsigned char> buffer(kPiece);
  const auto start = TClock::now();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return -1;
  uint64_t offset = 0;
  for (size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0; offset += got)
    use(offset, buffer.data(), got);
  std::fclose(file);
  return std::chrono::duration<double>(TClock::now() - start).count();
}

template <typename TUse>
double Best(const std::string& path, TUse use) {
  double best = 1e9;
  for (int round = 0; round < 5; ++round) best = std::min(best, ReadInPieces(path, use));
  return best;
}

}  // namespace

int main() {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("bench-setup-checksum-" + std::to_string(std::random_device{}()) + ".exe");
  {
    std::mt19937 random(5);
    std::vector<uint32_t> words(kFileSize / 4);
    for (uint32_t& word : words) word = random();
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    if (!file || std::fwrite(words.data(), 4, words.size(), file) != words.size()) return 2;
    std::fclose(file);
  }
  volatile uint32_t sink = 0;
  const double read = Best(
      path.string(), [&](uint64_t, const unsigned char* data, size_t) { sink = sink + data[0]; });
  uint32_t zlibValue = 0;
  const double zlib =
      Best(path.string(), [&](uint64_t offset, const unsigned char* data, size_t count) {
        if (offset == 0) zlibValue = 0;
        zlibValue = static_cast<uint32_t>(crc32(zlibValue, data, static_cast<uInt>(count)));
      });
  vantro::stub::TSetupChecksum checksum(0x10B);
  const double check =
      Best(path.string(), [&](uint64_t offset, const unsigned char* data, size_t count) {
        if (offset == 0) checksum = vantro::stub::TSetupChecksum(0x10B);
        checksum.Add(offset, data, count);
      });
  std::filesystem::remove(path);
  sink = sink + checksum.Value + zlibValue;

  const double mb = static_cast<double>(kFileSize) / (1 << 20);
  std::printf("the stub's check of a 154 MB SETUP.EXE, read in 64 KB pieces, best of 5:\n");
  std::printf("  reading the file once (the floor) %8.1f ms  (%6.0f MB/s)\n", read * 1000,
              mb / read);
  std::printf("  zlib crc32 over the same pieces   %8.1f ms  (%6.0f MB/s)\n", zlib * 1000,
              mb / zlib);
  std::printf(
      "  the stub's checksum               %8.1f ms  (%6.0f MB/s; %.1f ms over the floor)\n",
      check * 1000, mb / check, (check - read) * 1000);
  // The check must stay a small part of the start: at most 150 ms over reading the file.
  const bool met = check - read <= 0.150;
  std::printf("  goal: at most 150 ms over the floor: %s\n", met ? "met" : "MISSED");
  return met ? 0 : 1;
}
