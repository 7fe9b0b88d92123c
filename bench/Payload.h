// The benchmarks' payload: an installer's files, text-like, as one generator makes them for
// every benchmark that needs them.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantro::bench {

namespace fs = std::filesystem;

// Text-like data: words of a vocabulary of 4,096, the common ones far more often (as in
// documents and program files), compressing about 3 : 1; seed makes each file different.
inline std::string Words(size_t size, uint32_t seed) {
  static const char* const syllables[] = {"ka", "to", "ri", "se", "na",  "mo", "lu", "pe",
                                          "di", "fa", "go", "vi", "ber", "un", "st", "ex"};
  static const std::vector<std::string> vocabulary = [] {
    std::vector<std::string> words;
    for (uint32_t i = 0; i < 4096; ++i) {
      std::string word;
      for (uint32_t n = i * 2654435761u, count = 1 + i % 4; count-- > 0; n = n * 40503u + 7)
        word += syllables[(n >> 12) % 16];
      words.push_back(word);
    }
    return words;
  }();
  std::string out;
  out.reserve(size + 64);
  uint32_t state = seed * 2654435761u + 1;
  const auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  while (out.size() < size) {
    const uint32_t a = next() % 4096, b = next() % 4096;
    out += vocabulary[a * b / 4096];  // skewed towards the first words
    const uint32_t r = next() % 16;
    out += r == 0   ? ".\r\n"
           : r == 1 ? ", "
           : r == 2 ? " " + std::to_string(next() % 10000) + " "
                    : " ";
  }
  out.resize(size);
  return out;
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// One 256 MB file "big.dat" and 10,000 files of 4 KB, "folderD/fileF.txt" for D and F from 0
// to 99 (295 MB, about 3 : 1).
inline void WritePayload(const fs::path& payload) {
  fs::create_directories(payload);
  WriteFile(payload / "big.dat", Words(size_t(256) << 20, 0));
  for (int d = 0; d < 100; ++d) {
    const fs::path sub = payload / ("folder" + std::to_string(d));
    fs::create_directories(sub);
    for (int f = 0; f < 100; ++f)
      WriteFile(sub / ("file" + std::to_string(f) + ".txt"),
                Words(4096, uint32_t(d * 100 + f + 1)));
  }
}

// True when a program of that name is in a folder of PATH, executable.
inline bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string list = path ? path : "";
  for (size_t start = 0; start <= list.size();) {
    const size_t end = std::min(list.find(':', start), list.size());
    if (access((list.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace vantro::bench
