#include <gtest/gtest.h>

#include "package/PackageFile.h"
#include "package/unZLIB.h"
#include "shared/ByteWriter.h"

namespace vantro {
namespace {

std::string Content() {
  std::string text;
  for (int i = 0; text.size() < 200000; ++i)
    text += "row " + std::to_string(i * 7919 % 10007) + "\n";
  return text;
}

// A stored file's compressed bytes as the package holds them, read through the package stream.
struct TStoredFile {
  explicit TStoredFile(const std::string& zlibBytes, int32_t compressedSize) {
    std::string package(148, '\0');
    files.Files["p"] = package;  // only the stream is used: no header needed
    std::string bytes;
    vantro::AppendInt32(bytes, compressedSize);
    bytes += zlibBytes;
    files.Files["p"] += bytes;
    reader.PackageFile = files.OpenRead("p");
    reader.SeekPackage(148);
    source.Remaining = reader.ReadInt32();
  }
  TMemoryFileSystem files;
  TPackageReader reader{files};
  TSetupDataFileStream source{reader};
};

std::string ReadAll(TStream& stream, int32_t piece) {
  std::string out, buffer(static_cast<size_t>(piece), '\0');
  for (int32_t got; (got = stream.Read(buffer.data(), piece)) > 0;) out.append(buffer, 0, got);
  return out;
}

TEST(DecompressionStream, DeliversTheWholeFileInPiecesOfAnySize) {
  const std::string content = Content();
  const std::string packed = vantro::ZlibCompress(content);
  for (const int32_t piece : {1, 7, 65536, 1 << 20}) {
    TStoredFile file(packed, static_cast<int32_t>(packed.size()));
    TDecompressionStream stream(file.source);
    EXPECT_EQ(ReadAll(stream, piece), content) << piece;
    EXPECT_EQ(stream.Read(nullptr, 0), 0);
    EXPECT_EQ(stream.Seek(0, TSeekOrigin::Current), int64_t(content.size()));
  }
  TStoredFile empty(vantro::ZlibCompress(""),
                    static_cast<int32_t>(vantro::ZlibCompress("").size()));
  TDecompressionStream stream(empty.source);
  char byte;
  EXPECT_EQ(stream.Read(&byte, 1), 0);
}

// The stream must end exactly with its compressed bytes, or the file would be written short and
// reported as installed.
TEST(DecompressionStream, AStreamNotEndingExactlyWithItsBytesIsAnError) {
  const std::string packed = vantro::ZlibCompress(Content());
  const int32_t size = static_cast<int32_t>(packed.size());
  const struct {
    const char* what;
    std::string bytes;
    int32_t compressedSize;
  } cases[] = {
      {"truncated stream", packed.substr(0, packed.size() - 10), size - 10},
      {"trailer missing", packed.substr(0, packed.size() - 4), size - 4},
      {"bytes after the stream", packed + "tail", size + 4},
      {"CompressedSize 0", packed, 0},
      {"CompressedSize negative", packed, -5},
      {"flipped byte", packed.substr(0, 100) + char(packed[100] ^ 0x40) + packed.substr(101), size},
  };
  for (const auto& c : cases) {
    for (const int32_t piece : {1, 7, 65536}) {
      TStoredFile file(c.bytes, c.compressedSize);
      TDecompressionStream stream(file.source);
      try {
        ReadAll(stream, piece);
        ADD_FAILURE() << c.what << " accepted, pieces of " << piece;
      } catch (const EDecompressionError& error) {
        EXPECT_STREQ(error.what(), "error") << c.what;
      }
    }
  }
}

// A source that can move anywhere, to reach the restart that the package stream refuses.
class TStringStream final : public TStream {
 public:
  explicit TStringStream(std::string bytes) : Bytes(std::move(bytes)) {}
  int32_t Read(void* buffer, int32_t count) override {
    const int32_t done = std::min<int32_t>(count, static_cast<int32_t>(Bytes.size() - Pos));
    Bytes.copy(static_cast<char*>(buffer), static_cast<size_t>(done), Pos);
    Pos += static_cast<size_t>(done);
    return done;
  }
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    if (origin == TSeekOrigin::Beginning) Pos = static_cast<size_t>(offset);
    if (origin == TSeekOrigin::Current) Pos += static_cast<size_t>(offset);
    return static_cast<int64_t>(Pos);
  }

 private:
  std::string Bytes;
  size_t Pos = 0;
};

TEST(DecompressionStream, SeeksForwardByReadingRestartsAtZeroAndRefusesTheRest) {
  const std::string content = Content();
  TStringStream source(vantro::ZlibCompress(content));
  TDecompressionStream stream(source);
  EXPECT_EQ(stream.Seek(10000, TSeekOrigin::Current), 10000);
  EXPECT_EQ(stream.Seek(20000, TSeekOrigin::Beginning), 20000);
  char piece[5];
  ASSERT_EQ(stream.Read(piece, 5), 5);
  EXPECT_EQ(std::string(piece, 5), content.substr(20000, 5));
  for (const auto& [offset, origin] : {std::pair{int64_t(100), TSeekOrigin::Beginning},
                                       {-1, TSeekOrigin::Current},
                                       {0, TSeekOrigin::End}}) {
    try {
      stream.Seek(offset, origin);
      ADD_FAILURE();
    } catch (const EDecompressionError& error) {
      EXPECT_STREQ(error.what(), "Invalid stream operation");
    }
  }
  EXPECT_THROW(stream.Write("x", 1), EDecompressionError);
  EXPECT_EQ(stream.Seek(0, TSeekOrigin::Beginning), 0);
  EXPECT_EQ(ReadAll(stream, 65536), content);
  EXPECT_THROW(stream.Seek(1, TSeekOrigin::Current), EStreamError);  // nothing left to skip
}

// The run inflates file after file through one stream: whatever the last one left behind, a
// damaged stream or one read only in part, the next starts clean.
TEST(DecompressionStream, ARestartBeginsTheNextStreamWhereTheSourceStands) {
  const std::string first = Content(), second = "second file\n", third = Content() + "third";
  const std::string packed = vantro::ZlibCompress(first);
  const std::string damaged = packed.substr(0, 100) + char(packed[100] ^ 0x40) + packed.substr(101);
  const std::string bytes = damaged + vantro::ZlibCompress(second) + vantro::ZlibCompress(third);
  const int64_t secondAt = int64_t(damaged.size());
  const int64_t thirdAt = secondAt + int64_t(vantro::ZlibCompress(second).size());
  TStringStream source(bytes);
  TDecompressionStream stream(source);
  EXPECT_THROW(ReadAll(stream, 65536), EDecompressionError);

  source.Seek(secondAt, TSeekOrigin::Beginning);
  stream.Restart();
  char piece[4];
  ASSERT_EQ(stream.Read(piece, 4), 4);
  EXPECT_EQ(std::string(piece, 4), "seco");

  source.Seek(thirdAt, TSeekOrigin::Beginning);
  stream.Restart();
  EXPECT_EQ(stream.Seek(0, TSeekOrigin::Current), 0);
  EXPECT_EQ(ReadAll(stream, 65536), third);
  EXPECT_EQ(stream.Seek(0, TSeekOrigin::Current), int64_t(third.size()));
}

TEST(DecompressionStream, OverThePackageStreamARestartIsRefused) {
  const std::string packed = vantro::ZlibCompress("data");
  TStoredFile file(packed, static_cast<int32_t>(packed.size()));
  TDecompressionStream stream(file.source);
  EXPECT_THROW(stream.Seek(0, TSeekOrigin::Beginning), EStreamError);
}

}  // namespace
}  // namespace vantro
