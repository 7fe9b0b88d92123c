#include <gtest/gtest.h>

#include "shared/ByteReader.h"
#include "shared/Exceptions.h"

namespace vantro {
namespace {

using namespace std::string_literals;

std::string ErrorOf(const std::function<void()>& read) {
  try {
    read();
  } catch (const EPackageError& error) {
    return error.what();
  }
  return {};
}

TEST(ByteReader, ReadsLittleEndianFieldsInOrder) {
  const std::string bytes =
      "\x01\x34\x12\x78\x56\x34\x12\xFE\xFF\xFF\xFF\x03"
      "abcname\x0Crest"s;
  TByteReader reader(bytes, "a record");
  EXPECT_EQ(reader.Byte("flags"), 1);
  EXPECT_EQ(reader.UInt16("word"), 0x1234);
  EXPECT_EQ(reader.UInt32("dword"), 0x12345678u);
  EXPECT_EQ(reader.Int32("signed"), -2);
  EXPECT_EQ(reader.ShortString("name"), "abc");
  EXPECT_EQ(reader.Until('\x0C', "text"), "name");
  EXPECT_EQ(reader.UInt16At(1, "word again"), 0x1234);
  EXPECT_EQ(reader.Remaining(), "rest");
  EXPECT_EQ(reader.Rest(), "rest");
  EXPECT_TRUE(reader.AtEnd());
}

// Every short read names the record, the field, how much was missing and where.
TEST(ByteReader, ErrorsNameTheRecordTheFieldAndTheValues) {
  const std::string bytes =
      "\x05"
      "ab\x01"s;
  const struct {
    std::function<void(TByteReader&)> Read;
    const char* Message;
  } cases[] = {
      {[](TByteReader& r) { r.ShortString("link name"); },
       "The package is damaged: a folder entry ends 2 bytes short in its link name (it needs 5 "
       "bytes at offset 1, 3 are left)."},
      {[](TByteReader& r) {
         r.Skip(2, "x");
         r.UInt32("icon file");
       },
       "The package is damaged: a folder entry ends 2 bytes short in its icon file (it needs 4 "
       "bytes at offset 2, 2 are left)."},
      {[](TByteReader& r) { r.UInt32At(uint64_t(1) << 40, "section"); },
       "The package is damaged: a folder entry ends 4 bytes short in its section (it needs 4 "
       "bytes at offset 1099511627776, 0 are left)."},
      {[](TByteReader& r) { r.Until('\x0C', "verb"); },
       "The package is damaged: a folder entry's verb has no end mark (it starts at offset 0 of "
       "4)."},
  };
  for (const auto& c : cases) {
    TByteReader reader(bytes, "a folder entry");
    EXPECT_EQ(ErrorOf([&] { c.Read(reader); }), c.Message);
  }
  // An offset near the top of the range does not wrap round.
  TByteReader reader(bytes, "r");
  EXPECT_NE(ErrorOf([&] { reader.Need(UINT64_MAX, 2, "f"); }), "");
  EXPECT_NE(ErrorOf([&] { reader.Need(2, UINT64_MAX, "f"); }), "");
}

}  // namespace
}  // namespace vantro
