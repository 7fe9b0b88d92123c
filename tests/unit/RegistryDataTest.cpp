#include <gtest/gtest.h>

#include "package/RegistryData.h"
#include "shared/Exceptions.h"

namespace vantro {
namespace {

using namespace std::string_literals;
using TKind = TRegistryOperation::TKind;

// Kind, key path, value name and data of each operation, as one line.
std::vector<std::string> Lines(std::string_view data) {
  std::vector<std::string> lines;
  const TRegistryData registry = DecodeRegistryData(data);
  for (const TRegistryOperation& op : registry.Operations) {
    std::string line = registry.Root(op.Key).KnownRoot ? "" : "?";
    const std::string key = registry.KeyPath(op.Key);
    const std::string& name = registry.ValueNames.at(op.ValueName);
    switch (op.Kind) {
      case TKind::OpenKey:
        line += "key " + key;
        break;
      case TKind::RecordValue:
        line += "record " + key + "\t" + name;
        break;
      case TKind::StringValue:
        line += "string " + key + "\t" + name + "=" + op.Text;
        break;
      case TKind::DwordValue:
        line += "dword " + key + "\t" + name + "=" + std::to_string(op.Number);
        break;
      case TKind::RecordKey:
        line += "recordkey " + key;
        break;
    }
    lines.push_back(line);
  }
  return lines;
}

TEST(RegistryData, DecodesEveryRecordKind) {
  const struct {
    std::string Data;
    std::vector<std::string> Expected;
  } cases[] = {
      {"\0HKEY_LOCAL_MACHINE\x01"
       "A\x01"
       "B\x01"
       "C\x02Name\x04%APPFOLDER%\\x\x02N2\x05\x07\x01\x00\x00\xFF\xFF\xFF\xFF"s,
       {"key HKEY_LOCAL_MACHINE\\A", "key HKEY_LOCAL_MACHINE\\A\\B",
        "key HKEY_LOCAL_MACHINE\\A\\B\\C",
        "string HKEY_LOCAL_MACHINE\\A\\B\\C\tName=%APPFOLDER%\\x",
        "dword HKEY_LOCAL_MACHINE\\A\\B\\C\tN2=263"}},
      {"\0hkey_current_user\x01K\x02(Default)\x04v\x03\x1F\xFF\xFF"s,
       {"key hkey_current_user\\K", "string hkey_current_user\\K\t(Default)=v",
        "record hkey_current_user\\K\t(Default)", "recordkey hkey_current_user\\K"}},
      // A subkey starts with an empty name and leaves its parent's name alone; unknown codes
      // are skipped.
      {"\0HKEY_CURRENT_USER\x01P\x02Outer\x01"
       "C\x03\xFF\x07\x03\xFF\xFF"s,
       {"key HKEY_CURRENT_USER\\P", "key HKEY_CURRENT_USER\\P\\C",
        "record HKEY_CURRENT_USER\\P\\C\t", "record HKEY_CURRENT_USER\\P\tOuter"}},
      // Another root is read over, and the record after it still decodes.
      {"\0HKEY_USERS\x01X\x03\xFF\xFF\x09HKEY_CURRENT_USER\x1F\xFF"s,
       {"?key HKEY_USERS\\X", "?record HKEY_USERS\\X\t", "recordkey HKEY_CURRENT_USER"}},
      {"\0"s, {}},
      {""s, {}},
      {"\0HKEY_CURRENT_USER\x02N\x05\x01\x02"s, {}},  // a DWORD cut short ends the block
      {"\0HKEY_CURRENT_USER\x01"
       "A\x01"
       "B"s,
       {"key HKEY_CURRENT_USER\\A", "key HKEY_CURRENT_USER\\A\\B"}},  // no closing 255
  };
  for (const auto& c : cases) EXPECT_EQ(Lines(c.Data), c.Expected) << c.Data;
}

TEST(RegistryData, NestingBeyondTheLimitIsRejected) {
  std::string data = "\0HKEY_CURRENT_USER"s;
  for (size_t i = 0; i < kMaxRegistryDepth; ++i) data += "\x01k";
  const TRegistryData deepest = DecodeRegistryData(data);
  EXPECT_EQ(deepest.Operations.size(), kMaxRegistryDepth);
  EXPECT_EQ(deepest.KeyPath(deepest.Operations.back().Key).size(), 17 + 2 * kMaxRegistryDepth);
  EXPECT_THROW(DecodeRegistryData(data + "\x01k"), EPackageError);
}

// The registry refuses such a key when it is written; reading keeps it and what follows, so
// that the rest of the package's registry data is still carried out.
TEST(RegistryData, AKeyNameLongerThanTheRegistryAllowsIsReadAsItIs) {
  const std::string longName(kMaxRegistryKeyName + 1, 'n');
  const std::string key = "HKEY_CURRENT_USER\\" + longName;
  EXPECT_EQ(Lines("\0HKEY_CURRENT_USER\x01"s + longName + "\x02v\x04text\xFF\x01Next\x03"s),
            (std::vector<std::string>{"key " + key, "string " + key + "\tv=text",
                                      "key HKEY_CURRENT_USER\\Next",
                                      "record HKEY_CURRENT_USER\\Next\t"}));
}

}  // namespace
}  // namespace vantro
