#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "package/CrcUnit.h"
#include "package/PackageFormat.h"
#include "package/unZLIB.h"
#include "shared/ByteWriter.h"
#include "shared/Stream.h"
#include "vantroit/writer/BlockDeflate.h"
#include "vantroit/writer/PackageWriter.h"

namespace vantroit {
namespace {

// Text-like data that compresses about as well as program files and documents do.
std::string Words(size_t size, uint32_t seed) {
  static const char* const words[] = {"setup ", "package ", "volume ", "folder ",      "the ",
                                      "file ",  "of ",      "a ",      "registry\r\n", "key "};
  std::string out;
  uint32_t state = seed;
  while (out.size() < size) {
    state = state * 1103515245u + 12345u;
    out += words[(state >> 16) % 10];
    if ((state >> 8) % 7 == 0) out += std::to_string(state % 1000);
  }
  out.resize(size);
  return out;
}

// A stream over a string, for the engine's streaming inflate.
class TStringStream final : public vantro::TStream {
 public:
  explicit TStringStream(std::string data) : Data(std::move(data)) {}
  int32_t Read(void* buffer, int32_t count) override {
    const size_t n = std::min(size_t(count), Data.size() - Pos);
    std::memcpy(buffer, Data.data() + Pos, n);
    Pos += n;
    return int32_t(n);
  }
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t offset, vantro::TSeekOrigin origin) override {
    Pos = size_t(origin == vantro::TSeekOrigin::Beginning ? offset
                 : origin == vantro::TSeekOrigin::Current ? int64_t(Pos) + offset
                                                          : int64_t(Data.size()) + offset);
    return int64_t(Pos);
  }

 private:
  std::string Data;
  size_t Pos = 0;
};

// Room for the largest test file inflated whole.
constexpr vantro::TBlockCeiling kWholeFile{"a stored file", size_t(16) << 20};

std::string InflateAsTheRunDoes(const std::string& zlib) {
  TStringStream source(zlib);
  vantro::TDecompressionStream stream(source);
  std::string out, buffer(65536, '\0');
  for (int32_t got; (got = stream.Read(buffer.data(), 65536)) > 0;)
    out.append(buffer, 0, size_t(got));
  return out;
}

TEST(BlockDeflate, SameBytesWithAnyThreadCountThatTheEngineInflates) {
  const size_t block = DeflateBlockSize;
  const std::vector<std::string> contents = {"",
                                             "x",
                                             Words(block - 1, 1),
                                             Words(block, 2),
                                             Words(block + 1, 3),
                                             Words(3 * block, 4),
                                             Words(12 * block + 777, 5)};
  std::vector<std::string> packages;
  TPackageLayout layout;
  for (const unsigned threads : {1u, 3u, 8u}) {
    TPackageWriter writer;
    writer.Threads = threads;
    for (const std::string& content : contents) writer.AddStoredFile(content);
    const std::vector<std::string> volumes = writer.WriteToMemory(&layout);
    ASSERT_EQ(volumes.size(), 1u);
    packages.push_back(volumes[0]);
  }
  EXPECT_EQ(packages[0], packages[1]);
  EXPECT_EQ(packages[0], packages[2]);

  for (size_t i = 0; i < contents.size(); ++i) {
    const std::string& content = contents[i];
    const TStoredFileInfo& info = layout.StoredFiles[i];
    const std::string zlib =
        packages[0].substr(size_t(info.Offset) + 4, size_t(info.CompressedSize));
    EXPECT_EQ(vantro::DecompressBuffer(zlib, content.size(), kWholeFile), content) << i;
    EXPECT_EQ(InflateAsTheRunDoes(zlib), content) << i;
    EXPECT_EQ(info.Size, int64_t(content.size()));
    EXPECT_EQ(info.Crc, vantro::UpdateCrc32(content));
    const std::string single = vantro::ZlibCompress(content, vantro::kDefaultCompressionLevel);
    if (content.size() <= block)
      EXPECT_EQ(zlib, single) << "one block is zlib's own stream, size " << content.size();
    else
      EXPECT_LE(double(zlib.size()), double(single.size()) * 1.01) << "size " << content.size();
  }
}

TEST(BlockDeflate, HeadersAreZlibsOwnForEveryLevel) {
  for (int level = 0; level <= 9; ++level) {
    const std::string single = vantro::ZlibCompress("abc", level);
    EXPECT_EQ(ZlibHeader(level), (uint8_t(single[0]) << 8) | uint8_t(single[1])) << level;
  }
}

TEST(BlockDeflate, AFailingReadEndsTheRunWithItsError) {
  size_t finished = 0;
  try {
    DeflateInBlocks(6, 4, 3, [&finished](size_t index) {
      TDeflateItem item;
      auto left = std::make_shared<size_t>(5 * DeflateBlockSize);
      item.Read = [index, left](unsigned char* buffer, size_t count) -> size_t {
        if (index == 1 && *left < 2 * DeflateBlockSize) throw vantro::Exception("read failed");
        const size_t n = std::min(count, *left);
        std::memset(buffer, 'a', n);
        *left -= n;
        return n;
      };
      item.Write = [](const unsigned char*, size_t) {};
      item.Finish = [&finished](const TDeflateResult&) { ++finished; };
      return item;
    });
    ADD_FAILURE() << "the failed read passed";
  } catch (const vantro::Exception& error) {
    EXPECT_STREQ(error.what(), "read failed");
  }
  EXPECT_LE(finished, 1u);
}

}  // namespace
}  // namespace vantroit
