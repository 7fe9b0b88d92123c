// Registry data carried out in the real registry of the Wine prefix and read back with its types
// and bytes; the recorded lines compared in order.
#include <windows.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "install/win32/RegistryValues.h"
#include "shared/win32/Handles.h"

namespace vantro {
namespace {

using TLines = std::vector<std::string>;

// The block's records, composed as the package writer lays them out.
std::string Root(const std::string& name, const std::string& content) {
  return "\x01" + name + content + "\xFF";
}
std::string Key(const std::string& name, const std::string& content) {
  return "\x01" + name + content + "\xFF";
}
std::string Name(const std::string& name) { return "\x02" + name; }
std::string String(const std::string& data) { return "\x04" + data; }
std::string Dword(uint32_t value) {
  std::string bytes = "\x05";
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(value >> (8 * i));
  return bytes;
}
const std::string kRecordValue = "\x03";
const std::string kRecordKey = "\x1F";

struct TValue {
  DWORD Type = 0;
  std::string Bytes;
};

std::optional<TValue> Value(HKEY root, const std::string& path, const char* name) {
  TRegistryKey key;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
    return std::nullopt;
  char data[1024];
  DWORD type = 0, size = sizeof data;
  if (RegQueryValueExA(key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  return TValue{type, std::string(data, size)};
}

DWORD ValueCount(HKEY root, const std::string& path) {
  TRegistryKey key;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS) return 0;
  DWORD values = 0;
  RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                   nullptr, nullptr, nullptr, nullptr);
  return values;
}

std::string Sz(const std::string& text) { return text + std::string(1, '\0'); }

class RegistryValues : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  static void Clean() {
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Vantro Tests");
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Vantro Tests");
  }
  // Decodes and carries out the block; the lines it records, the positions it reports.
  TLines Write(const std::string& block) {
    TRegistrySink sink;
    sink.Expand = [](const std::string& text) {
      return text.rfind("%APPFOLDER%", 0) == 0 ? "C:\\Program Files\\App" + text.substr(11) : text;
    };
    sink.AddRegistryLine = [this](const std::string& line) { Lines.push_back(line); };
    sink.Progress = [this](size_t position) { Positions.push_back(position); };
    Lines.clear();
    Positions.clear();
    WriteRegistryData(DecodeRegistryData(block), sink);
    return Lines;
  }
  TLines Lines;
  std::vector<size_t> Positions;
};

TEST_F(RegistryValues, KeysValuesAndLinesAsTheBlockSays) {
  const std::string block =
      Root("HKEY_CURRENT_USER",
           Key("Software",
               Key("Vantro Tests",
                   Key("Deep", Name("Folder") + String("%APPFOLDER%\\Data") + Name("Flags") +
                                   Dword(0x0CFF0CFF) + Name("%APPFOLDER%") + String("literal") +
                                   Name("(default)") + String("the default") + kRecordKey) +
                       // The parent's current name is its own: still empty after the subkey.
                       String("empty name") + Name("Later") + kRecordValue)));
  EXPECT_EQ(Write(block), (TLines{"HKEY_CURRENT_USER\\Software\\Vantro Tests\\Deep\tFolder",
                                  "HKEY_CURRENT_USER\\Software\\Vantro Tests\\Deep\tFlags",
                                  "HKEY_CURRENT_USER\\Software\\Vantro Tests\\Deep\t%APPFOLDER%",
                                  "HKEY_CURRENT_USER\\Software\\Vantro Tests\\Deep\t(default)",
                                  "HKEY_CURRENT_USER\\Software\\Vantro Tests\\Deep\t*",
                                  "HKEY_CURRENT_USER\\Software\\Vantro Tests\t",
                                  "HKEY_CURRENT_USER\\Software\\Vantro Tests\tLater"}));

  const std::string deep = "Software\\Vantro Tests\\Deep";
  const auto folder = Value(HKEY_CURRENT_USER, deep, "Folder");
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->Type, DWORD(REG_SZ));
  EXPECT_EQ(folder->Bytes, Sz("C:\\Program Files\\App\\Data"));
  const auto flags = Value(HKEY_CURRENT_USER, deep, "Flags");
  ASSERT_TRUE(flags);
  EXPECT_EQ(flags->Type, DWORD(REG_DWORD));
  EXPECT_EQ(flags->Bytes, std::string("\xFF\x0C\xFF\x0C", 4));
  const auto literal = Value(HKEY_CURRENT_USER, deep, "%APPFOLDER%");
  ASSERT_TRUE(literal);
  EXPECT_EQ(literal->Bytes, Sz("literal"));
  const auto deepDefault = Value(HKEY_CURRENT_USER, deep, nullptr);
  ASSERT_TRUE(deepDefault);
  EXPECT_EQ(deepDefault->Bytes, Sz("the default"));
  EXPECT_EQ(ValueCount(HKEY_CURRENT_USER, deep), 4u);  // nothing named "(default)"

  const auto parentDefault = Value(HKEY_CURRENT_USER, "Software\\Vantro Tests", nullptr);
  ASSERT_TRUE(parentDefault);
  EXPECT_EQ(parentDefault->Bytes, Sz("empty name"));
  EXPECT_FALSE(Value(HKEY_CURRENT_USER, "Software\\Vantro Tests", "Later"));  // code 3 writes not

  // One position per record, the last one the block's final closing mark.
  ASSERT_FALSE(Positions.empty());
  EXPECT_LE(Positions.back(), block.size());
}

TEST_F(RegistryValues, RootsAsWrittenAndRootsNotKnown) {
  const std::string block =
      Root("hkey_local_machine", Key("Software", Key("Vantro Tests", Name("M") + Dword(7)))) +
      Root("HKEY_CLASSES_ROOT", Key("Vantro Tests", Name("X") + String("x") + kRecordKey)) +
      Root("HKEY_CURRENT_USER", Key("Software", Key("Vantro Tests", Name("After") + String("a"))));
  EXPECT_EQ(Write(block), (TLines{"hkey_local_machine\\Software\\Vantro Tests\tM",
                                  "HKEY_CURRENT_USER\\Software\\Vantro Tests\tAfter"}));
  const auto m = Value(HKEY_LOCAL_MACHINE, "Software\\Vantro Tests", "M");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->Type, DWORD(REG_DWORD));
  EXPECT_EQ(m->Bytes, std::string("\x07\0\0\0", 4));
  TRegistryKey untouched;
  EXPECT_NE(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Vantro Tests", 0, KEY_READ, untouched.Receive()),
            ERROR_SUCCESS);
  EXPECT_TRUE(Value(HKEY_CURRENT_USER, "Software\\Vantro Tests", "After"));
}

TEST_F(RegistryValues, KeysAndValuesTheRegistryRefusesKeepThePosition) {
  // A volatile key takes no lasting subkeys: creating one below it fails.
  TRegistryKey volatileKey;
  ASSERT_EQ(
      RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Vantro Tests\\Volatile", 0, nullptr,
                      REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, volatileKey.Receive(), nullptr),
      ERROR_SUCCESS);
  const std::string longKey(kMaxRegistryKeyName + 45, 'k');
  const std::string longName(20000, 'v');
  const std::string block = Root(
      "HKEY_CURRENT_USER",
      Key("Software",
          Key("Vantro Tests", Key("Volatile", Key("Refused", Name("In") + String("lost") +
                                                                 Key("Below", Dword(1)))) +
                                  Key(longKey, Name("Far") + String("lost too")) + Name(longName) +
                                  String("too long a name") + Name("Next") + String("written") +
                                  "\x07" /* an unknown code */ + Name("Last") + Dword(2))));
  const std::string base = "HKEY_CURRENT_USER\\Software\\Vantro Tests";
  EXPECT_EQ(Write(block),
            (TLines{base + "\\Volatile\\Refused\tIn", base + "\\Volatile\\Refused\\Below\t",
                    base + "\\" + longKey + "\tFar", base + "\t" + longName, base + "\tNext",
                    base + "\tLast"}));
  TRegistryKey refused;
  EXPECT_NE(RegOpenKeyExA(volatileKey.Get(), "Refused", 0, KEY_READ, refused.Receive()),
            ERROR_SUCCESS);
  EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, ("Software\\Vantro Tests\\" + longKey).c_str(), 0,
                          KEY_READ, refused.Receive()),
            ERROR_SUCCESS);
  EXPECT_TRUE(Value(HKEY_CURRENT_USER, "Software\\Vantro Tests", "Next"));
  EXPECT_TRUE(Value(HKEY_CURRENT_USER, "Software\\Vantro Tests", "Last"));
  EXPECT_EQ(ValueCount(HKEY_CURRENT_USER, "Software\\Vantro Tests"), 2u);
}

TEST_F(RegistryValues, ABlockOfOneByteDoesNothing) {
  EXPECT_TRUE(Write("\x01").empty());
  EXPECT_TRUE(Write("").empty());
}

}  // namespace
}  // namespace vantro
