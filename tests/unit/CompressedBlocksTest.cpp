#include <gtest/gtest.h>
#include <zlib.h>

#include "package/CrcUnit.h"
#include "package/HeaderBlocks.h"
#include "package/unZLIB.h"
#include "shared/ByteWriter.h"

namespace vantro {
namespace {

std::string Repeated(size_t size) {
  std::string text;
  for (size_t i = 0; text.size() < size; ++i) text += "line " + std::to_string(i % 97) + "\r\n";
  text.resize(size);
  return text;
}

TEST(DecompressBuffer, GrowsInStepsUntilTheWholeOutputIsThere) {
  // Outputs many times their input, with and without an estimate, and one that fits exactly.
  for (const size_t size : {size_t(0), size_t(1), size_t(95), size_t(256), size_t(70000)}) {
    const std::string data = Repeated(size);
    const std::string packed = ZlibCompress(data);
    for (const size_t estimate : {size_t(0), size_t(95), size})
      EXPECT_EQ(DecompressBuffer(packed, estimate, kCatalogBlock), data) << size << " " << estimate;
  }
}

// A few bytes of zlib can stand for gigabytes: each kind of block stops at its ceiling, before
// the memory is asked for, and a block exactly at the ceiling still reads.
TEST(DecompressBuffer, StopsAtTheCeilingOfItsKindOfBlock) {
  const TBlockCeiling small{"the test block", 5000};
  for (const size_t estimate : {size_t(0), size_t(95), size_t(5000), size_t(1) << 30}) {
    EXPECT_EQ(DecompressBuffer(ZlibCompress(Repeated(5000)), estimate, small), Repeated(5000));
    try {
      DecompressBuffer(ZlibCompress(Repeated(5001)), estimate, small);
      ADD_FAILURE() << "no error with estimate " << estimate;
    } catch (const EDecompressionError& error) {
      EXPECT_STREQ(error.what(),
                   "The package is damaged: the test block inflates to more than 5000 bytes");
    }
  }
  // 64 MiB of zeros in about 64 KB: more than a background record ever holds.
  const std::string bomb = ZlibCompress(std::string(size_t(64) << 20, '\0'));
  EXPECT_LT(bomb.size(), size_t(100000));
  EXPECT_THROW(DecompressBuffer(bomb, TBackgroundRecord::EncodedSize, kBackgroundBlock),
               EDecompressionError);
  std::string block;
  AppendInt32(block, static_cast<int32_t>(bomb.size()));
  block += bomb;
  TBufferReader reader(block);
  EXPECT_THROW(ReadCompressedString(reader, kUITextsBlock), EDecompressionError);
  // The ceilings lie well above what real packages hold.
  for (const TBlockCeiling& ceiling :
       {kUITextsBlock, kScriptBlock, kSupportFileBlock, kCatalogBlock})
    EXPECT_GE(ceiling.Bytes, size_t(16) << 20) << ceiling.Name;
}

TEST(DecompressBuffer, RejectsDamagedStreamsWithError) {
  const std::string packed = ZlibCompress(Repeated(5000));
  std::string flipped = packed;
  flipped[packed.size() / 2] ^= 0x55;
  std::string badTrailer = packed;
  badTrailer.back() ^= 1;
  // A zlib header asking for a preset dictionary: inflate would stop for good.
  const std::string wantsDictionary("\x78\xBB\x00\x00\x00\x01\x03\x00", 8);
  for (const std::string& input :
       {std::string(), packed.substr(0, packed.size() - 1), packed.substr(0, 2), flipped,
        badTrailer, wantsDictionary, std::string("not zlib at all")}) {
    try {
      DecompressBuffer(input, 0, kCatalogBlock);
      ADD_FAILURE() << "accepted " << input.size() << " bytes";
    } catch (const EDecompressionError& error) {
      EXPECT_STREQ(error.what(), "error");
    }
  }
}

TEST(ReadCompressedString, SizeBelowOneIsEmptyAndConsumesOnlyItsFourBytes) {
  for (const int32_t size : {0, -1, INT32_MIN}) {
    std::string bytes;
    AppendInt32(bytes, size);
    bytes += "next";
    TBufferReader reader(bytes);
    EXPECT_EQ(ReadCompressedString(reader, kCatalogBlock), "");
    EXPECT_EQ(reader.Position(), 4u);
  }
}

TEST(ReadCompressedString, ReadsBlocksOneAfterAnother) {
  const std::string binary("\x00\x01\xFF\x0C text", 9);
  const std::string bytes = CompressedBlock(binary) + CompressedBlock(Repeated(3000));
  TBufferReader reader(bytes);
  EXPECT_EQ(ReadCompressedString(reader, kCatalogBlock), binary);
  EXPECT_EQ(ReadCompressedString(reader, kCatalogBlock), Repeated(3000));
  EXPECT_EQ(reader.BytesLeft(), 0);
}

TEST(ReadCompressedString, ASizeBeyondTheDataIsAReadErrorBeforeAnyAllocation) {
  std::string bytes;
  AppendInt32(bytes, INT32_MAX);
  bytes += "short";
  TBufferReader reader(bytes);
  try {
    ReadCompressedString(reader, kCatalogBlock);
    FAIL();
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.ErrorCode, 100);
    EXPECT_STREQ(error.what(), "Read beyond end of file");
  }
}

TEST(ReadCompressedBlock, ExpectsData) {
  std::string bytes;
  AppendInt32(bytes, 0);
  TBufferReader reader(bytes);
  EXPECT_THROW(ReadCompressedBlock(reader, kSupportFileBlock), EDecompressionError);
}

TEST(UpdateCrc32, IsZlibsCrc32AndChains) {
  EXPECT_EQ(UpdateCrc32("abc", 3, 0), 0x352441C2u);
  EXPECT_EQ(UpdateCrc32("", 0, 0), 0u);
  const std::string data = Repeated(65535);
  const uint32_t whole = UpdateCrc32(data.data(), 65535, 0);
  EXPECT_EQ(whole, crc32(0, reinterpret_cast<const Bytef*>(data.data()), 65535));
  for (const uint16_t split : {uint16_t(0), uint16_t(1), uint16_t(32768), uint16_t(65534)})
    EXPECT_EQ(UpdateCrc32(data.data() + split, static_cast<uint16_t>(65535 - split),
                          UpdateCrc32(data.data(), split, 0)),
              whole)
        << split;
  // Eight bytes at a time and the rest one by one: every start and length around the steps.
  for (size_t start = 0; start < 8; ++start)
    for (uint16_t length = 0; length < 40; ++length)
      EXPECT_EQ(UpdateCrc32(data.data() + start, length, 0),
                crc32(0, reinterpret_cast<const Bytef*>(data.data() + start), length))
          << start << " " << length;
  // Data of any length, in one call.
  const std::string longer = Repeated(200000);
  EXPECT_EQ(UpdateCrc32(longer),
            crc32(0, reinterpret_cast<const Bytef*>(longer.data()), longer.size()));
  EXPECT_EQ(
      UpdateCrc32(std::string_view(longer).substr(70000), UpdateCrc32(longer.substr(0, 70000))),
      UpdateCrc32(longer));
}

}  // namespace
}  // namespace vantro
